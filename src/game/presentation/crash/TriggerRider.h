// How the park's trigger volumes tell a rider from anything else that enters them: a collider belongs
// to a rider when its object or one of that object's ancestors carries a PlayerMainController. Other
// colliders are ignored by every volume.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/skater/PlayerMainController.h"

namespace kt {

inline PlayerMainController* RiderOf(const Collider& collider) {
    return collider.gameObject().GetComponentInParent<PlayerMainController>();
}

} // namespace kt
