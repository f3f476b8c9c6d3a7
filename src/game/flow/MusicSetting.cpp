/*
 * Flips the stored music setting and keeps the tick mark in step with it. The store holds the only
 * copy of the state; the tick is always worked out from it.
 */
#include "game/flow/MusicSetting.h"

#include "engine/core/GameObject.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/services/SettingsStore.h"
#include "game/flow/PersistentUtility.h"

namespace kt {

namespace {
constexpr const char* kKey = "MusicOff";
}

void MusicSetting::OnEnable() { UpdateCheckbox(); }

void MusicSetting::Toggle() {
    SettingsStore& settings = Engine::Current().settings();
    // The key must be stored before the call below, which reads it back to choose the volume. Any
    // non-zero value flips to 0.
    settings.SetInt(kKey, settings.GetInt(kKey, 0) == 0 ? 1 : 0);
    PersistentUtility::ChangeMusicSetting();
    UpdateCheckbox();
}

void MusicSetting::UpdateCheckbox() {
    if (GameObject* tick = check.Get()) tick->SetActive(Engine::Current().settings().GetInt(kKey, 0) == 0);
}

KT_COMPONENT(MusicSetting) {
    t.Field("check", &MusicSetting::check);
    t.Operation("Toggle", &MusicSetting::Toggle);
    t.Operation("UpdateCheckbox", &MusicSetting::UpdateCheckbox);
}

} // namespace kt
