#include "game/presentation/crash/Lifetime.h"

#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"

#include <algorithm>
#include <cmath>

namespace kt {

void Lifetime::Start() {
    // A lifetime that is not a number (bad data) is taken as 0 rather than never coming due.
    const float seconds = std::isnan(lifetime) ? 0.0f : std::max(0.0f, lifetime);
    if (std::isinf(seconds)) return; // kept for ever
    Destroy(&gameObject(), seconds);
}

KT_COMPONENT(Lifetime) { t.Field("lifetime", &Lifetime::lifetime); }

} // namespace kt
