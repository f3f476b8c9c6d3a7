// A reset volume of the park: a rider that enters it while travelling towards -z is respawned.
//
// A rider crossing towards +z, or not moving along z, passes through. Only the rider's capsule on the
// "Rider" layer sets the volume off (its ragdoll bones are on a layer trigger volumes ignore), so a
// rider entering it respawns once.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace kt {

class Reloader;

class ResetTrigger : public Component {
public:
    Ref<Reloader> reloader; // the scene's respawner

    void OnTriggerEnter(Collider& other) override;
};

} // namespace kt
