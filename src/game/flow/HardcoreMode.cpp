#include "game/flow/HardcoreMode.h"

#include "engine/core/GameObject.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/services/SettingsStore.h"
#include "game/flow/PersistentUtility.h"

namespace kt {

namespace {
constexpr const char* kKey = "Hardcore";
}

void HardcoreMode::OnEnable() { UpdateCheckbox(); }

void HardcoreMode::Toggle() {
    SettingsStore& settings = Engine::Current().settings();
    settings.SetInt(kKey, settings.GetInt(kKey, 0) == 0 ? 1 : 0);
    PersistentUtility::ChangeHardcoreSetting();
    UpdateCheckbox();
}

// Only exactly 1 ticks the box; the rider and the overlay take any non-zero value as on, and Toggle
// turns any non-zero value back to 0.
void HardcoreMode::UpdateCheckbox() {
    if (GameObject* tick = check.Get()) tick->SetActive(Engine::Current().settings().GetInt(kKey, 0) == 1);
}

KT_COMPONENT(HardcoreMode) {
    t.Field("check", &HardcoreMode::check);
    t.Operation("Toggle", &HardcoreMode::Toggle);
    t.Operation("UpdateCheckbox", &HardcoreMode::UpdateCheckbox);
}

} // namespace kt
