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
// A scene without a respawner of its own (a practice scene of a park, a rider and a camera) still gets
// one for the net: before its first frame (or at the first step that has a rider) the net makes a
// Reloader on its own object, switched off (so it reads no input: "Reset", "Pump" and "Back To Menu"
// stay as they were in that scene), that spawns `playerPrefab` at the pose the latest rider has then.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/scene/Template.h"

namespace kt {

class PlayerMainController;
class Reloader;

class SafetyNet : public Component {
public:
    // The scene's respawner; when empty, the scene's Reloader is taken before the first frame.
    Ref<Reloader> reloader;
    // The rider template the net's own respawner spawns, in a scene that has no Reloader.
    TemplateRef playerPrefab{"rider"};

    void Start() override;
    void FixedUpdate() override;

    // Whether `rider`, or one of its free bodies after a crash, is below the net's plane.
    bool HasFallen(const PlayerMainController& rider) const;

private:
    // Makes the switched-off respawner of a scene without one, spawning where `rider` is now.
    void MakeOwnReloader(const PlayerMainController& rider);

    Ref<PlayerMainController> respawned_; // the rider the net respawned last
    bool needsOwn_ = false;               // the scene has no respawner and the net has made none yet
    bool warned_ = false;                 // the missing respawner is logged once
};

} // namespace kt
