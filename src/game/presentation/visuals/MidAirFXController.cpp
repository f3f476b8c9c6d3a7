/*
 * Turns a spin angle into a particle count and passes it to the burst control as entry 0 at time
 * 0.
 */
#include "game/presentation/visuals/MidAirFXController.h"

#include "engine/scene/Reflect.h"
#include "game/presentation/visuals/ParticleBurstControl.h"

namespace kt {

void MidAirFXController::Initialize(int rotation) {
    if (ParticleBurstControl* control = burstControl.Get())
        control->SetBurst(midAirRotationParticleMultiplier * (rotation / 180), 0, 0.0f);
}

KT_COMPONENT(MidAirFXController) {
    t.Field("burstControl", &MidAirFXController::burstControl);
    t.Field("midAirRotationParticleMultiplier", &MidAirFXController::midAirRotationParticleMultiplier);
    t.Operation("Initialize", &MidAirFXController::Initialize);
}

} // namespace kt
