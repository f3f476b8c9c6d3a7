/*
 * Links a slider to one stored volume in both directions: enabling copies store to slider, and
 * SetVolume copies slider to store, then to the mixer.
 */
#include "game/flow/VolumeSetting.h"

#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/Slider.h"
#include "game/flow/StoredSettings.h"

#include <algorithm>
#include <cmath>

namespace kt {

void VolumeSetting::OnEnable() {
    if (Slider* s = slider.Get())
        s->SetValueWithoutNotify(static_cast<float>(StoredSettings::Volume(key.c_str())));
}

void VolumeSetting::SetVolume(float value) {
    // NaN and infinity have no meaningful rounded value, so the stored volume is left alone.
    if (!std::isfinite(value)) return;
    // 72.6 is stored as 73, and -3 as 0.
    const int volume = std::clamp(static_cast<int>(std::lround(value)), 0, 100);
    Engine::Current().settings().SetInt(key, volume);
    StoredSettings::ApplyVolumes();
}

KT_COMPONENT(VolumeSetting) {
    t.Field("key", &VolumeSetting::key);
    t.Field("slider", &VolumeSetting::slider);
    t.Operation("SetVolume", &VolumeSetting::SetVolume);
}

} // namespace kt
