/*
 * Emptying the settings store comes before scene 0 is requested, so whatever that scene reads from
 * the store as it starts already falls back to defaults.
 */
#include "game/flow/PlayerPrefResetter.h"

#include "engine/input/Input.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"

namespace kt {

void PlayerPrefResetter::Update() {
    if (!Input::GetKey(Key::P) || !Input::GetKeyDown(Key::R)) return;
    Engine::Current().settings().DeleteAll();
    Log::Info("Player Prefs RESET.");
    SceneManager::LoadScene(0);
}

KT_COMPONENT(PlayerPrefResetter) {}

} // namespace kt
