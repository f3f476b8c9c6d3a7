// The reset chord: with P held, pressing R wipes every key of the settings store (progress, switches,
// tutorials, body, profile), logs "Player Prefs RESET." and loads build index 0. Read from the keyboard
// directly, each frame; R held first and P pressed after does nothing. No confirmation is asked.
#pragma once

#include "engine/core/Component.h"

namespace kt {

class PlayerPrefResetter : public Component {
public:
    void Update() override;
};

} // namespace kt
