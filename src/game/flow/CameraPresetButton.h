// The settings page's camera preset: "CameraPreset" (0 Standard, 1 Close, 2 High, 3 Low; absent = 0).
//
// Each `Apply` moves to the next preset, wrapping from Low to Standard, stores it and applies it at
// once to every live gameplay rig (CameraSettings::SetPreset), also while the page is open over a
// paused ride. `label` (optional) shows the preset's name ("settings.camera.*"), again after every
// change of language.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/LocalizedText.h"

#include <cstdint>

namespace kt {

class Text;

class CameraPresetButton : public Component {
public:
    Ref<Text> label;

    void OnEnable() override;
    void OnDisable() override;

    void Apply();
    void UpdateLabel();

private:
    LanguageFollower language_;
};

} // namespace kt
