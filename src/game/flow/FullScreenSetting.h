// The settings page's full-screen switch: "FullScreen" (0/1, absent = 0).
//
// The tick mark `check` means full screen. Enabling the component refreshes the tick; `Toggle` flips
// the stored key, asks the window for it at once (Platform::fullScreen; headless it is kept and
// ignored) and refreshes the tick. F11 and Alt+Enter still switch the window by themselves without
// changing the setting.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace kt {

class GameObject;

class FullScreenSetting : public Component {
public:
    Ref<GameObject> check; // the switch's tick mark, shown while full screen is set

    void OnEnable() override;

    void Toggle();
    void UpdateCheckbox();
};

} // namespace kt
