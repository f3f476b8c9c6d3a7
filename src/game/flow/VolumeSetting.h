// A volume slider of the settings page: "MusicVolume" or "EffectsVolume" (0..100, absent = 100).
//
// When enabled it puts `slider` at the stored value without raising the slider's events. `SetVolume`,
// bound to the slider's onValueChanged in data (it receives the value), stores the value rounded to a
// whole number and clamped to 0..100, and applies both volume groups at once (StoredSettings.h). Give
// the slider the range 0..100 without whole numbers, so that a keyboard or pad step moves it by a
// tenth of the range (with whole numbers a step would be 1).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace kt {

class Slider;

class VolumeSetting : public Component {
public:
    std::string key{"MusicVolume"}; // "MusicVolume" or "EffectsVolume"
    Ref<Slider> slider;

    void OnEnable() override;

    void SetVolume(float value);
};

} // namespace kt
