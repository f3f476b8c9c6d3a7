#include "game/ui/ImageFillController.h"

#include "engine/core/GameObject.h"
#include "engine/core/OncePerEngine.h"
#include "engine/core/Time.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/Log.h"
#include "engine/ui/Slider.h"

#include <algorithm>

namespace kt {

namespace {
// Which engines have run the start-up: it empties itself under a new engine.
OncePerEngine& StartupRuns() {
    static OncePerEngine runs;
    return runs;
}
} // namespace

void ImageFillController::Awake() {
    passOn_ = !StartupRuns().First("ImageFillController");
    if (!passOn_) DontDestroyOnLoad(&gameObject());
}

void ImageFillController::OnEnable() {
    if (passOn_) {
        // A later load of the start scene: straight on, once, with its bar never shown (the start
        // scene is still drawn in the frame of the switch).
        isFilling = false;
        if (Slider* slider = fillSlider.Get()) slider->gameObject().SetActive(false);
        gameObject().SetActive(false);
        SceneManager::LoadScene(kNextScene);
        return;
    }
    initialFillValue = 0.0f;
    SetBar(0.0f);
    isFilling = true;
    fillStartTime = Time::time();
}

void ImageFillController::Update() {
    if (!isFilling) return;
    const double elapsed = Time::time() - fillStartTime;
    const float part =
        fillingTime > 0.0f ? static_cast<float>(std::clamp(elapsed / fillingTime, 0.0, 1.0)) : 1.0f;
    SetBar(initialFillValue + part * (targetFillValue - initialFillValue));
    if (elapsed < fillingTime) return;
    SetBar(targetFillValue);
    isFilling = false;
    gameObject().SetActive(false);
    // No advertising layer in this game: the app-open advert is skipped.
    SceneManager::LoadScene(kNextScene);
    Log::Info("SHOW OPEN");
}

void ImageFillController::SetBar(float value) {
    if (Slider* slider = fillSlider.Get()) slider->SetValue(value);
}

KT_COMPONENT(ImageFillController) {
    t.Field("fillSlider", &ImageFillController::fillSlider);
    t.Field("targetFillValue", &ImageFillController::targetFillValue).Range(0.0, 1.0);
    t.Field("fillingTime", &ImageFillController::fillingTime).Range(0.0, 3600.0, "s");
    t.Field("initialFillValue", &ImageFillController::initialFillValue);
    t.Field("isFilling", &ImageFillController::isFilling);
}

} // namespace kt
