#include "game/presentation/display/MidAirFXController.h"

#include "engine/scene/Reflect.h"
#include "game/presentation/display/ParticleBurstControl.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kt {

void MidAirFXController::Initialize(int rotation) {
    ParticleBurstControl* control = burstControl.Get();
    if (!control) return;
    // Whole half turns (integer division); the product in 64 bits, held to the int range, so that
    // extreme data cannot overflow.
    const int64_t amount = static_cast<int64_t>(midAirRotationParticleMultiplier) * (rotation / 180);
    const int64_t limit = std::numeric_limits<int>::max();
    control->SetBurst(static_cast<int>(std::clamp<int64_t>(amount, -limit, limit)), 0, 0.0f);
}

KT_COMPONENT(MidAirFXController) {
    t.Field("burstControl", &MidAirFXController::burstControl);
    t.Field("midAirRotationParticleMultiplier", &MidAirFXController::midAirRotationParticleMultiplier);
    t.Operation("Initialize", &MidAirFXController::Initialize);
}

} // namespace kt
