#include "game/flow/LoadingPage.h"

#include "engine/scene/Reflect.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/Log.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "game/flow/MenuHandler.h"

#include <algorithm>
#include <string>

namespace kt {

namespace {
// Added to the load's progress, so the bar moves as soon as the load begins.
constexpr float kProgressLead = 0.1f;
} // namespace

void LoadingPage::Start() {
    Invoke("RequestToLoadNextScene", kStartDelay);
    if (UiImage* bar = _ProgressBarSlider.Get()) bar->fillAmount = 0.0f;
    if (Text* text = txt_Loading1.Get()) text->SetText("0 %");
}

void LoadingPage::RequestToLoadNextScene() { StartRoutine(LoadNextScene()); }

Routine LoadingPage::LoadNextScene() {
    const std::string scene = MenuHandler::_sSceneToLoad;
    if (scene.empty()) co_return;
    _async = SceneManager::LoadSceneAsync(scene);
    // On success the switch destroys this page with the loading scene, and the routine with it. The
    // operation is watched frame by frame rather than through a condition that owns a copy of it (see
    // WaitUntil).
    const std::shared_ptr<AsyncOperation> op = _async;
    while (!op->isDone())
        co_await NextFrame();
    if (!_async->failed()) co_return;
    // The menu is the way out; when the menu itself fails there is none, and the page stays.
    if (scene == kFallbackScene) {
        Log::Error("loading scene '", scene, "' failed");
        co_return;
    }
    Log::Error("loading scene '", scene, "' failed: loading '", kFallbackScene, "' instead");
    SceneManager::LoadScene(kFallbackScene);
}

void LoadingPage::Update() {
    if (_async) Show(_async->progress() + kProgressLead);
}

// The bar and the percentage never pass full, whatever the progress reads.
void LoadingPage::Show(float fill) {
    const float shown = std::clamp(fill, 0.0f, 1.0f);
    if (UiImage* bar = _ProgressBarSlider.Get()) bar->fillAmount = shown;
    if (Text* text = txt_Loading1.Get())
        text->SetText(std::to_string(static_cast<int>(shown * 100.0f)) + " %");
}

KT_COMPONENT(LoadingPage) {
    t.Field("_ProgressBarSlider", &LoadingPage::_ProgressBarSlider);
    t.Field("txt_Loading1", &LoadingPage::txt_Loading1);
    t.Operation("RequestToLoadNextScene", &LoadingPage::RequestToLoadNextScene);
}

} // namespace kt
