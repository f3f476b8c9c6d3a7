/*
 * Animates the level list, brightens the open entries and starts a chosen level. Progress lives in
 * the settings store behind StoredInt, so each use of those statics is a store access, not a
 * variable read. LoadLevel checks the index, records the level and its scene, then loads the
 * loading scene.
 */
#include "game/flow/LevelManager.h"

#include "engine/core/GameObject.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/AdvertLayer.h"
#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"
#include "engine/tween/HashTween.h"
#include "engine/ui/UiImage.h"
#include "game/flow/MenuHandler.h"

#include <algorithm>

namespace kt {

StoredInt::operator int() const { return Engine::Current().settings().GetInt(key_, absent_); }

// Const because only the store changes, not the key or default; this lets the constexpr statics be
// assigned to.
const StoredInt& StoredInt::operator=(int value) const {
    Engine::Current().settings().SetInt(key_, value);
    return *this;
}

namespace {
constexpr float kPopTime = 0.3f;       // seconds of one button's pop
constexpr float kFirstPopDelay = 0.3f; // seconds before the first button pops
constexpr float kPopSpacing = 0.2f;    // seconds between two buttons

void MakeOpaque(const Ref<GameObject>& object) {
    if (GameObject* o = object.Get())
        if (UiImage* image = o->GetComponent<UiImage>()) image->color.a = 1.0f;
}
} // namespace

void LevelManager::Start() {
    // Button 0 starts at 0.3 s, button 1 at 0.5 s, button 2 at 0.7 s. The delay follows the
    // position, so an empty entry leaves a gap in the rhythm.
    for (size_t i = 0; i < levelsBtns.size(); ++i)
        if (GameObject* button = levelsBtns[i].Get())
            HashTween::ScaleTo(*button, 1.0f,
                               {.time = kPopTime,
                                .delay = kFirstPopDelay + kPopSpacing * static_cast<float>(i),
                                .easeType = EaseCode(Ease::OutBack)});
    // Read once, so the loop doesn't go to the store on every pass.
    const int unlocked = _iUnlockedLevels;
    for (int i = 0; i < unlocked; ++i) {
        const auto k = static_cast<size_t>(i);
        // The stored count may exceed what the page holds; the shorter list ends the loop.
        if (k >= levelsBtns.size() || k >= levelImages.size()) break;
        MakeOpaque(levelsBtns[k]);
        MakeOpaque(levelImages[k]);
    }
}

void LevelManager::LoadLevel(int index) {
    // An index no level has is refused rather than read out of range; a locked one as the page says.
    if (index < 0) {
        Log::Developer(LogLevel::Error, "---- No Level : ", index + 1);
        return;
    }
    // The index counts from 0 and the unlocked number from 1, so with 2 unlocked, 0 and 1 pass and
    // 2 is refused.
    if (index >= _iUnlockedLevels) {
        Log::Developer(LogLevel::Error, "---- Locked Level : ", index + 1);
        return;
    }
    // Reached only by unlocked indices, so it matters when the stored count is larger than the
    // scene list.
    if (index >= static_cast<int>(SceneNames.size())) {
        Log::Developer(LogLevel::Error, "---- No Level : ", index + 1);
        return;
    }
    // Stored counting from 1, the form CheckLC compares with the unlocked count on completion.
    _iSelectedLevel = index + 1;
    MenuHandler::_sSceneToLoad = SceneNames[static_cast<size_t>(index)];
    SceneManager::LoadScene("LoadingScene");
    if (AdvertLayer* adverts = AdvertLayer::Instance()) adverts->ShowInterstitial();
}

KT_COMPONENT(LevelManager) {
    t.Field("levelsBtns", &LevelManager::levelsBtns);
    t.Field("levelImages", &LevelManager::levelImages);
    t.Field("SceneNames", &LevelManager::SceneNames);
    t.Operation("LoadLevel", &LevelManager::LoadLevel);
}

} // namespace kt
