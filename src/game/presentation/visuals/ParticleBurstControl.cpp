/*
 * Fills a one-cycle burst from the arguments and gives it to the referenced particle system.
 */
#include "game/presentation/visuals/ParticleBurstControl.h"

#include "engine/effects/ParticleSystem.h"
#include "engine/scene/Reflect.h"

#include <algorithm>

namespace kt {

void ParticleBurstControl::SetBurst(int amount, int index, float time) {
    ParticleSystem* system = targetSystem.Get();
    if (!system) return;
    ParticleBurst burst;
    burst.time = time;
    // MidAirFXController multiplies without a sign check, so -180 degrees with multiplier 3
    // arrives as -3 and is stored as 0.
    burst.count = std::max(0, amount);
    burst.cycles = 1;
    system->SetBurst(index, burst);
}

KT_COMPONENT(ParticleBurstControl) { t.Field("targetSystem", &ParticleBurstControl::targetSystem); }

} // namespace kt
