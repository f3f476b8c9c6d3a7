/*
 * Switches a list of trail renderers on and off as one group, either at once or for a limited time
 * through a delayed routine.
 */
#include "game/presentation/display/TrailManager.h"

#include "engine/core/Routine.h"
#include "engine/effects/TrailRenderer.h"
#include "engine/scene/Reflect.h"

namespace kt {

void TrailManager::OnEnable() { SetEmitState(emitOnEnable); }

void TrailManager::SetEmitState(bool emit) {
    for (const Ref<TrailRenderer>& ref : trails)
        if (TrailRenderer* trail = ref.Get()) trail->emitting = emit;
}

void TrailManager::EmitForSeconds(float time) {
    SetEmitState(true);
    // Drops the older switch-off: calls at 0 s and 0.2 s for 0.25 s each end at 0.45 s, not 0.25
    // s. Placed after StartRoutine it would cancel the new routine too.
    StopAllRoutines();
    StartRoutine(SetEmitStateDelayed(time, false));
}

Routine TrailManager::SetEmitStateDelayed(float delay, bool emit) {
    // A NaN delay would never be reached and leave the trails on for good.
    co_await WaitForSeconds(delay > 0.0f ? delay : 0.0f);
    SetEmitState(emit);
}

KT_COMPONENT(TrailManager) {
    t.Field("trails", &TrailManager::trails);
    t.Field("emitOnEnable", &TrailManager::emitOnEnable);
    t.Operation("SetEmitState", &TrailManager::SetEmitState);
    t.Operation("EmitForSeconds", &TrailManager::EmitForSeconds);
}

} // namespace kt
