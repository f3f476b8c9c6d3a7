// The rider's ragdoll switch: frozen while riding, released on a crash.
//
// Sits on the rider (next to its `Ragdoll`, which fills `rbs` when it builds the bodies). From the
// moment it is enabled every body in `rbs` is kinematic with discrete collision detection, so the
// bones follow the animated pose. `Crash`, called by the rider's visuals when the rider enters
// `Crashed`, makes each body dynamic with continuous collision detection and gives it the rider's
// velocity scaled by its own random share r in [0, 1]; then it puts the bones outside the ragdoll back
// into the rest pose captured from data. There is no way back: a respawn makes a new rider.
//
// The skateboard (`board`, also filled by the `Ragdoll`) is frozen and released with the ragdoll, but
// whole, with its collider switched on: it leaves with the full crash velocity and keeps the spin it
// had under the rider's feet (at most `boardSpinLimit`), so that it flies off with the rider instead
// of hanging where the crash happened. A board sunk into a surface at the crash is moved clear of it
// first. It stays a part of the rider and goes with it on a respawn.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <vector>

namespace kt {

class Rigidbody;
class Transform;

class CrashHandler : public Component {
public:
    // A bone and its rest rotation (local), kept with the rider's data.
    struct TransRot {
        Ref<Transform> trans;
        glm::quat rot{1.0f, 0.0f, 0.0f, 0.0f};

        TransRot() = default;
        TransRot(Transform* t, glm::quat q) : trans(t), rot(q) {}
    };

    std::vector<Ref<Rigidbody>> rbs;                  // the ragdoll's bodies
    std::vector<Ref<Transform>> nonRagdollTransforms; // bones outside the ragdoll, restored on a crash
    std::vector<TransRot> initialRotations;           // their rest pose, captured when the fields are set
    Ref<Rigidbody> board;                             // the skateboard's body; may be empty
    // degrees/s, 0..2000: the most spin the board keeps from the ride when it is released. A crash
    // often comes in the step that turned the rider hard (a landing snapped onto the ramp), whose
    // turn would otherwise send the board off as a propeller.
    float boardSpinLimit = 720.0f;

    // Releases the ragdoll with `velocity` (m/s, world) times a fresh r in [0, 1] per body, and the
    // board with `velocity` itself.
    void Crash(glm::vec3 velocity);

    void OnValidate() override;
    void OnEnable() override;

private:
    // Moves the board out of the surface it is sunk in, before its release.
    void FreeBoard(Rigidbody& body, glm::vec3 velocity);
};

} // namespace kt
