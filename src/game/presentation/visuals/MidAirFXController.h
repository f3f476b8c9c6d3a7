// The mid-air spin effect: sizes its burst by the half turns the rider has reached.
//
// Sits on the root of the effect template that the rider's visuals spawn for each new half turn in
// the air. `Initialize(rotation)`, called right after the spawn and before the effect's first cycle,
// writes burst 0 of its particle system: `midAirRotationParticleMultiplier` particles per half turn
// (3, 6, 9 ... for 180, 360, 540 ... with the default 3).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace kt {

class ParticleBurstControl;

class MidAirFXController : public Component {
public:
    Ref<ParticleBurstControl> burstControl;
    int midAirRotationParticleMultiplier = 3; // particles per half turn, >= 0

    // `rotation`: degrees, a multiple of 180; the half turns are counted by integer division.
    void Initialize(int rotation);
};

} // namespace kt
