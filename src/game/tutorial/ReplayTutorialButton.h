// The main menu's "replay the tutorial" command: `Execute` stores "TutOverride" = 1, which makes the
// controller tutorial run even for a player who has finished it, and loads the tutorial scene (build
// index 1) directly. A button's click calls it.
#pragma once

#include "engine/core/Component.h"

namespace kt {

class ReplayTutorialButton : public Component {
public:
    static constexpr const char* kOverrideKey = "TutOverride";
    static constexpr int kTutorialScene = 1; // build index of "Tutorial"

    void Execute();
};

} // namespace kt
