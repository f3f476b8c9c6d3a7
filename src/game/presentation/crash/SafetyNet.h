// The last net under a park: a rider who falls below it is respawned, the way a crashed rider is.
//
// The net is the level plane through its object's world position; it reaches everywhere beneath the
// park, so nothing that leaves the world through a gap, an edge or a surface it passed through stays
// lost. Every physics step it looks at the latest rider: when the rider itself is below the plane, or
// the rider has crashed and any of its free bodies (the ragdoll's bones, a board set loose) has fallen
// below it, the scene's `Reloader` respawns the rider at the start of the run. Each rider is respawned
// by the net at most once (the new one is made at once; the old one goes at the end of the frame).
// Bodies that belong to no rider are never the net's concern. The park generator puts one under every
// park it builds, a few metres below the park's lowest surface.
//
// Every scene with a park holds its Reloader; a scene without one gets a warning from the net, once, at
// the first fall.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace kt {

class PlayerMainController;
class Reloader;

class SafetyNet : public Component {
public:
    // The scene's respawner; when empty, the scene's Reloader is taken before the first frame.
    Ref<Reloader> reloader;

    void Start() override;
    void FixedUpdate() override;

    // Whether `rider`, or one of its free bodies after a crash, is below the net's plane.
    bool HasFallen(const PlayerMainController& rider) const;

private:
    Ref<PlayerMainController> respawned_; // the rider the net respawned last
    bool warned_ = false;                 // the missing respawner is logged once
};

} // namespace kt
