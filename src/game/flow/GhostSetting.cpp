/*
 * Keeps an on/off flag in the settings store and mirrors it in a tick mark. Toggle and
 * UpdateCheckbox both judge the flag through Enabled, so they agree on what counts as on.
 */
#include "game/flow/GhostSetting.h"

#include "engine/core/GameObject.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/services/SettingsStore.h"

namespace kt {

bool GhostSetting::Enabled(const SettingsStore& settings) { return settings.GetInt(kKey, 1) != 0; }

void GhostSetting::OnEnable() { UpdateCheckbox(); }

void GhostSetting::Toggle() {
    SettingsStore& settings = Engine::Current().settings();
    // A stored 5 counts as on, so it goes to 0, and the next toggle gives 1.
    settings.SetInt(kKey, Enabled(settings) ? 0 : 1);
    UpdateCheckbox();
}

void GhostSetting::UpdateCheckbox() {
    if (GameObject* tick = check.Get()) tick->SetActive(Enabled(Engine::Current().settings()));
}

KT_COMPONENT(GhostSetting) {
    t.Field("check", &GhostSetting::check);
    t.Operation("Toggle", &GhostSetting::Toggle);
    t.Operation("UpdateCheckbox", &GhostSetting::UpdateCheckbox);
}

} // namespace kt
