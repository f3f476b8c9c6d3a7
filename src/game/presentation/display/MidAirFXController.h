// The mid-air spin effect's size: more particles for more half turns.
//
// Sits on the spin effect's template, next to (or naming) its ParticleBurstControl. The rider's visuals
// call `Initialize` once, right after spawning the effect and before its particle system plays its
// first cycle: burst 0 at time 0 gets `midAirRotationParticleMultiplier` particles per completed half
// turn (180 gives 3 with the default, 540 gives 9; 270 counts one half turn).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace kt {

class ParticleBurstControl;

class MidAirFXController : public Component {
public:
    Ref<ParticleBurstControl> burstControl;
    int midAirRotationParticleMultiplier = 3; // particles per half turn, >= 0

    // `rotation`: the spin in degrees, a multiple of 180.
    void Initialize(int rotation);
};

} // namespace kt
