/*
 * Packs the arguments into a burst that fires for one cycle and hands it to the referenced
 * particle system, with the amount passed on as given.
 */
#include "game/presentation/display/ParticleBurstControl.h"

#include "engine/effects/ParticleSystem.h"
#include "engine/scene/Reflect.h"

namespace kt {

void ParticleBurstControl::SetBurst(int amount, int index, float time) {
    ParticleSystem* system = targetSystem.Get();
    if (!system) return;
    ParticleBurst burst;
    burst.time = time;
    burst.count = amount;
    burst.cycles = 1;
    system->SetBurst(index, burst);
}

KT_COMPONENT(ParticleBurstControl) { t.Field("targetSystem", &ParticleBurstControl::targetSystem); }

} // namespace kt
