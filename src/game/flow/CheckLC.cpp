#include "game/flow/CheckLC.h"

#include "engine/scene/Reflect.h"

namespace kt {

Ref<CheckLC> CheckLC::Instance;

void CheckLC::Awake() { Instance = Ref<CheckLC>(this); }

// The result pages and the target arrive with the level flow; until then the calls are counted.
void CheckLC::Call_LF() { ++failedCalls; }
void CheckLC::Call_LC() { ++completeCalls; }
void CheckLC::Set_TargetCount() { ++targetCountCalls; }

KT_COMPONENT(CheckLC) {
    t.Operation("Call_LF", &CheckLC::Call_LF);
    t.Operation("Call_LC", &CheckLC::Call_LC);
    t.Operation("Set_TargetCount", &CheckLC::Set_TargetCount);
}

} // namespace kt
