// A looping credits roll: moves its own interface rectangle up by `speed` each second and puts it back
// at the height it started from once it passes `finalYPosition`.
//
// Before the first frame it takes its rectangle and that rectangle's anchored y; each later enabling
// puts the y back there (keeping x), so reopening the credits starts them over. Runs once per frame on
// game time. The credits themselves are a Text under the rectangle, in data.
#pragma once

#include "engine/core/Component.h"

#include <glm/vec2.hpp>

namespace kt {

class RectTransform;

class CreditsScroller : public Component {
public:
    float speed = 60.0f;            // canvas units per second; positive scrolls up
    float finalYPosition = 1000.0f; // anchored y (canvas units) past which the roll starts over
    Ref<RectTransform> rTrans;      // its own rectangle, taken before the first frame
    float initialYPosition = 0.0f;  // the anchored y it had then
    glm::vec2 posBuffer{0.0f};      // the anchored position written last
    bool initialized = false;

    void Start() override;
    void OnEnable() override;
    void Update() override;
};

} // namespace kt
