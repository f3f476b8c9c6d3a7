// The settings page's ghost switch: "Ghosts" (integer; absent reads as 1) 0 = no ghost rides beside the
// player in a level.
//
// The tick mark `check` means ghosts on. Enabling the component refreshes the tick; `Toggle` (bound to
// the switch's control) flips the stored key and refreshes the tick. A ghost on show hides at once
// when the switch goes off and shows again when it comes back on; a level loaded while it was off
// gets its ghost at its next load.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace kt {

class GameObject;
class SettingsStore;

class GhostSetting : public Component {
public:
    static constexpr const char* kKey = "Ghosts";

    Ref<GameObject> check; // the switch's tick mark, shown while ghosts are on

    // Whether `settings` lets ghosts ride: any value but 0.
    static bool Enabled(const SettingsStore& settings);

    void OnEnable() override;

    // Stores "Ghosts" = 0 if ghosts were on, else 1; refreshes the tick.
    void Toggle();
    // Shows `check` while ghosts are on.
    void UpdateCheckbox();
};

} // namespace kt
