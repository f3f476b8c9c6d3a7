// Writes a burst into a particle system's emission: the mid-air spin effect sizes its burst this way.
//
// Sits on an effect object, naming the system it controls. Called right after the effect is spawned,
// before the system's first cycle plays (the effects step runs after the frame's updates, so a burst
// written on the frame of the spawn is the one that fires).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace kt {

class ParticleSystem;

class ParticleBurstControl : public Component {
public:
    Ref<ParticleSystem> targetSystem;

    // Stores a single burst of `amount` particles at `time` seconds into the cycle as burst entry
    // `index` of the system, replacing what was there (an index beyond the list grows it). Nothing
    // without a system.
    void SetBurst(int amount, int index, float time);
};

} // namespace kt
