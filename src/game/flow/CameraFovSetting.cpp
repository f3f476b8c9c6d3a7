/*
 * Carries one number between the settings store, a slider and a text. Enabling the component reads
 * the stored degrees out to both controls; a slider change comes back through SetFov into the
 * store and the text.
 */
#include "game/flow/CameraFovSetting.h"

#include "engine/scene/Reflect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/flow/CameraSettings.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace kt {

void CameraFovSetting::OnEnable() {
    const float shown = CameraSettings::StoredFov(defaultFov);
    if (Slider* s = slider.Get()) s->SetValueWithoutNotify(shown);
    ShowValue(static_cast<int>(std::lround(shown)));
}

void CameraFovSetting::SetFov(float value) {
    // std::lround has no defined result for NaN or infinity, so such a value leaves the stored
    // setting and the text alone.
    if (!std::isfinite(value)) return;
    // 74.6 becomes 75; 93.2 becomes 93 and is then clamped to 90.
    const int degrees =
        std::clamp(static_cast<int>(std::lround(value)), CameraSettings::kMinFov, CameraSettings::kMaxFov);
    CameraSettings::SetFov(degrees);
    ShowValue(degrees);
}

void CameraFovSetting::ShowValue(int degrees) {
    if (Text* text = label.Get()) text->SetText(std::to_string(degrees) + "\u00B0");
}

KT_COMPONENT(CameraFovSetting) {
    t.Field("slider", &CameraFovSetting::slider);
    t.Field("label", &CameraFovSetting::label);
    t.Field("defaultFov", &CameraFovSetting::defaultFov).Range(1, 179, "deg");
    t.Operation("SetFov", &CameraFovSetting::SetFov);
}

} // namespace kt
