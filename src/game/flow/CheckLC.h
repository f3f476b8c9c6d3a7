// The level's challenge counter: counts the tricks that count towards the level's target.
//
// One per level scene, reachable through `Instance` while it lives. "Call_LF" (the level-failed page)
// and "Call_LC" (the level-complete page) are its named operations, scheduled by others with a delay.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace kt {

class CheckLC : public Component {
public:
    // The counter of the current level; empty in a scene without one.
    static Ref<CheckLC> Instance;

    void Awake() override;

    // Shows the level-failed page.
    void Call_LF();
    // Shows the level-complete page.
    void Call_LC();
    // Counts one trick towards the level's target; the landing display calls it per counted landing.
    void Set_TargetCount();

    int failedCalls = 0;
    int completeCalls = 0;
    int targetCountCalls = 0;
};

} // namespace kt
