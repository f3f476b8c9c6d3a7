// The start-up progress bar: fills a slider over `fillingTime`, then leads into the game.
//
// Its object survives scene loads. When enabled it starts the fill from 0; each frame it sets the
// bar to the part of `fillingTime` that has passed (game time); on the first frame at or after
// `fillingTime` it sets the bar full, deactivates its own object, loads the scene with build index 2
// and logs "SHOW OPEN" (the game has no advertising layer, so the app-open advert is skipped).
// A `fillingTime` of 0 or less fills in the first frame.
//
// The start-up runs once per program run (per engine). The start scene holds this bar and is loaded
// again in the same run ("Back To Menu", the settings wipe); the bar of such a later load passes
// straight on to build index 2: it shows no fill, asks for no advert, logs nothing and is not kept
// across the load (it dies with its scene).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace kt {

class Slider;

class ImageFillController : public Component {
public:
    Ref<Slider> fillSlider;
    float targetFillValue = 1.0f; // bar value reached at the end, 0..1
    float fillingTime = 2.0f;     // seconds to reach it
    float initialFillValue = 0.0f;
    double fillStartTime = 0.0; // game time of the fill's start, seconds
    bool isFilling = false;

    // The build index loaded when the bar is full.
    static constexpr int kNextScene = 2;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    // Whether this bar came after the run's start-up and only passes on.
    bool passesOn() const { return passOn_; }

private:
    void SetBar(float value);
    bool passOn_ = false;
};

} // namespace kt
