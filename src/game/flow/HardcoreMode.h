// The settings page's hardcore switch: "Hardcore" (integer; absent reads as 0) 1 = hardcore mode.
//
// The tick mark `check` means hardcore on. Enabling the component refreshes the tick; `Toggle` (bound
// to the switch's control) flips the stored key, shows or hides the scene's hardcore overlay at once
// through PersistentUtility and refreshes the tick. A rider already riding keeps the flag it read when
// it was enabled; the change reaches the next one.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace kt {

class GameObject;

class HardcoreMode : public Component {
public:
    Ref<GameObject> check; // the switch's tick mark, shown while hardcore mode is on

    void OnEnable() override;

    // Stores "Hardcore" = 1 if it was 0, else 0; applies it to the overlay at once; refreshes the tick.
    void Toggle();
    // Shows `check` when "Hardcore" is 1.
    void UpdateCheckbox();
};

} // namespace kt
