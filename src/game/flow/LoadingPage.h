// The loading scene's page: waits 2 s, then loads `MenuHandler::_sSceneToLoad` in the background and
// shows its progress.
//
// Before its first frame it sets the bar (an image's fill amount) to 0 and the text to "0 %" and
// schedules "RequestToLoadNextScene" 2 s later. That starts the load (an empty scene name starts
// nothing, and the page keeps "0 %"); from then on each frame shows the load's progress + 0.1, so the
// display reads 10 % as soon as the load begins and 100 % at most. A load that fails (no such scene,
// or one that does not build) is logged and the menu scene is loaded instead, rather than waiting
// for ever.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <memory>

namespace kt {

class AsyncOperation;
class Text;
class UiImage;

class LoadingPage : public Component {
public:
    std::shared_ptr<AsyncOperation> _async; // the running load; none until it starts
    Ref<UiImage> _ProgressBarSlider;        // the bar: fill amount 0..1
    Ref<Text> txt_Loading1;                 // the percentage

    // Seconds from the scene's start to the start of the load.
    static constexpr double kStartDelay = 2.0;
    // The scene loaded when the requested one fails.
    static constexpr const char* kFallbackScene = "MainMenu";

    void Start() override;
    void Update() override;

    // Starts loading the handed-over scene (scheduled by the page itself).
    void RequestToLoadNextScene();

private:
    Routine LoadNextScene();
    void Show(float fill);
};

} // namespace kt
