// The settings page's music switch: "MusicOff" (integer; absent reads as 0) 1 = background music muted.
//
// The tick mark `check` means music on. Enabling the component refreshes the tick; `Toggle` (bound to
// the switch's control) flips the stored key, applies it to the scene's music through
// PersistentUtility (which also stops the playlist rotation for the rest of the run) and refreshes the
// tick.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace kt {

class GameObject;

class MusicSetting : public Component {
public:
    Ref<GameObject> check; // the switch's tick mark, shown while music is on

    void OnEnable() override;

    // Stores "MusicOff" = 1 if it was 0, else 0; applies it at once; refreshes the tick.
    void Toggle();
    // Shows `check` when "MusicOff" is 0.
    void UpdateCheckbox();
};

} // namespace kt
