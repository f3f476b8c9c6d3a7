/*
 * Steps the stored camera preset round a ring and shows its name. The component keeps no copy of
 * the preset: Apply and UpdateLabel both read the store.
 */
#include "game/flow/CameraPresetButton.h"

#include "engine/scene/Reflect.h"
#include "engine/services/Localization.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/Text.h"
#include "game/flow/CameraSettings.h"

namespace kt {

void CameraPresetButton::OnEnable() {
    // The callback captures `this`, so OnDisable has to stop it.
    language_.Follow([this] { UpdateLabel(); });
    UpdateLabel();
}

void CameraPresetButton::OnDisable() { language_.Stop(); }

void CameraPresetButton::Apply() {
    // StoredPreset stays within 0..3, so the remainder acts only at the end: 3 + 1 = 4 gives 0.
    const int next = (static_cast<int>(CameraSettings::StoredPreset()) + 1) % CameraSettings::kPresetCount;
    CameraSettings::SetPreset(next);
    UpdateLabel();
}

void CameraPresetButton::UpdateLabel() {
    Text* text = label.Get();
    if (!text) return;
    text->SetText(CurrentLocalization().Get(
        CameraSettings::kPresetNames[static_cast<int>(CameraSettings::StoredPreset())]));
}

KT_COMPONENT(CameraPresetButton) {
    t.Field("label", &CameraPresetButton::label);
    t.Operation("Apply", &CameraPresetButton::Apply);
    t.Operation("UpdateLabel", &CameraPresetButton::UpdateLabel);
}

} // namespace kt
