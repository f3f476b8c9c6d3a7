// Writes one burst into a particle system's emission, by index: how code sizes a spawned effect.
//
// `SetBurst(amount, index, time)` replaces burst entry `index` of `targetSystem` with a single burst
// of `amount` particles at `time` seconds into the system's cycle. It goes through the system's own
// `SetBurst`, so an index beyond the system's burst list grows the list (the entries in between fire
// nothing) instead of being lost, and a negative index is refused there with a warning. Called right
// after the effect is spawned, before the effects step, the burst is the one its first cycle fires.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace kt {

class ParticleSystem;

class ParticleBurstControl : public Component {
public:
    Ref<ParticleSystem> targetSystem; // empty or destroyed: nothing is written

    // `amount` particles (a negative amount counts as none) at `time` s into the cycle.
    void SetBurst(int amount, int index, float time);
};

} // namespace kt
