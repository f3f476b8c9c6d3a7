/*
 * Stores an integer flag in the engine's settings before asking for the scene, so the flag is
 * already set when that scene starts.
 */
#include "game/tutorial/ReplayTutorialButton.h"

#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/SettingsStore.h"

namespace kt {

void ReplayTutorialButton::Execute() {
    Engine::Current().settings().SetInt(kOverrideKey, 1);
    SceneManager::LoadScene(kTutorialScene);
}

KT_COMPONENT(ReplayTutorialButton) { t.Operation("Execute", &ReplayTutorialButton::Execute); }

} // namespace kt
