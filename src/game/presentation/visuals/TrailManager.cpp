/*
 * Every change of the trails, whether on enable, by direct call or at the end of a timed burst,
 * ends in the same loop over the emitting flags.
 */
#include "game/presentation/visuals/TrailManager.h"

#include "engine/effects/TrailRenderer.h"
#include "engine/scene/Reflect.h"

namespace kt {

void TrailManager::OnEnable() { SetEmitState(emitOnEnable); }

// Leaves a pending switch-off alone, so trails set on by this call during a burst still go dark
// when the burst ends.
void TrailManager::SetEmitState(bool emit) {
    for (const Ref<TrailRenderer>& ref : trails)
        if (TrailRenderer* trail = ref.Get()) trail->emitting = emit;
}

void TrailManager::EmitForSeconds(float time) {
    SetEmitState(true);
    StopAllRoutines(); // the earlier switch-off, if any: the new call sets the end
    StartRoutine(SetEmitStateDelayed(time, false));
}

// Both parameters are taken by value, so the coroutine frame keeps them across the wait.
Routine TrailManager::SetEmitStateDelayed(float delay, bool emit) {
    co_await WaitForSeconds(delay);
    SetEmitState(emit);
}

KT_COMPONENT(TrailManager) {
    t.Field("trails", &TrailManager::trails);
    t.Field("emitOnEnable", &TrailManager::emitOnEnable);
    t.Operation("SetEmitState", &TrailManager::SetEmitState);
    t.Operation("EmitForSeconds", &TrailManager::EmitForSeconds);
}

} // namespace kt
