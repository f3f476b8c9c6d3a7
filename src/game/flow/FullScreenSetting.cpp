/*
 * Flips a stored flag and mirrors it in a tick mark. The store is the only state, and the tick is
 * read back from it after each change.
 */
#include "game/flow/FullScreenSetting.h"

#include "engine/core/GameObject.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/services/SettingsStore.h"
#include "game/flow/StoredSettings.h"

namespace kt {

void FullScreenSetting::OnEnable() { UpdateCheckbox(); }

void FullScreenSetting::Toggle() {
    Engine::Current().settings().SetInt(StoredSettings::kFullScreen, StoredSettings::FullScreen() ? 0 : 1);
    // Takes no value, so the new flag has to be stored before this call.
    StoredSettings::ApplyFullScreen();
    UpdateCheckbox();
}

void FullScreenSetting::UpdateCheckbox() {
    if (GameObject* tick = check.Get()) tick->SetActive(StoredSettings::FullScreen());
}

KT_COMPONENT(FullScreenSetting) {
    t.Field("check", &FullScreenSetting::check);
    t.Operation("Toggle", &FullScreenSetting::Toggle);
    t.Operation("UpdateCheckbox", &FullScreenSetting::UpdateCheckbox);
}

} // namespace kt
