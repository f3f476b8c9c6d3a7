// The settings page's field of view: "CameraFov" (degrees, 60..90; absent = the scene camera's own).
//
// When enabled it puts `slider` at the stored value (or `defaultFov` when none is stored) without
// raising the slider's events, and shows it on `label` ("75°"). `SetFov`, bound to the slider's
// onValueChanged in data (it receives the value), stores the value rounded to a whole degree and
// clamped to 60..90 and applies it at once to every live gameplay rig (CameraSettings::SetFov). Give
// the slider the range 60..90 without whole numbers, so that a keyboard or pad step moves it by 3
// degrees (a tenth of the range).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace kt {

class Slider;
class Text;

class CameraFovSetting : public Component {
public:
    Ref<Slider> slider;
    Ref<Text> label;          // optional: the value in degrees
    float defaultFov = 60.0f; // degrees shown while none is stored: the shipped scenes' camera

    void OnEnable() override;

    void SetFov(float value);

private:
    void ShowValue(int degrees);
};

} // namespace kt
