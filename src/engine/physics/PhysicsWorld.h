// The physics world: an engine service that owns the Bullet simulation and answers the queries.
//
// Made on first use (`EngineContext::Current().Service<PhysicsWorld>()`, which every collider and body does
// in OnEnable); it outlives every object of its engine. Settings come from content/physics.json
// (see PhysicsSettings.h). At the end of every fixed step, after all FixedUpdates, it:
//   1. picks up what code changed: transforms of static colliders and kinematic bodies (and of
//      dynamic ones, which teleports them), shape and body fields, colliders and bodies that came or
//      went, joints waiting for their bodies;
//   2. steps Bullet once by the fixed step, with no sub-steps of its own;
//   3. writes each dynamic body's pose to its transform, parents before children;
//   4. finds the trigger pairs that touch now, and delivers OnTriggerExit for the pairs that stopped,
//      then OnTriggerEnter for those that started, each list in the pairs' creation order.
// Queries also begin with step 1's transform pass, which compares each followed transform with the
// values it had; that costs a few nanoseconds per collider and body.
//
// Trigger pairs: a trigger collider and another collider that has a Rigidbody (on its object or an
// ancestor, kinematic or not), not the trigger's own body, whose layers meet in the trigger matrix.
// Both objects hear of it: the components of the trigger's object and of the other collider's object
// get OnTriggerEnter / OnTriggerExit with the collider of the other side, and so do those of a body's
// object when it is an ancestor of its collider. Every component of an active object
// hears the notice, enabled or not. When a collider leaves the world (disabled, or its object
// deactivated) while inside, the pair ends at the next step with an exit notice as usual; when it is
// destroyed, the pair is dropped without one, since there is no collider left to name.
#pragma once

#include "engine/core/EngineContext.h"
#include "engine/physics/ConvexShape.h"
#include "engine/physics/Physics.h"

#include <memory>
#include <span>
#include <vector>

namespace kt {

class Collider;
class Joint;
class PhysicsSettings;
class Rigidbody;

class PhysicsWorld final : public EngineSystem {
public:
    explicit PhysicsWorld(EngineContext& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    SystemOrder order() const override { return SystemOrder::Physics; }
    void EndFixedStep() override;

    glm::vec3 gravity() const;
    void SetGravity(glm::vec3 gravity);
    const PhysicsSettings& settings() const;

    // Queries; see Physics.h. Overlaps append to `out`.
    bool Raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit& hit, float maxDistance, LayerMask mask,
                 QueryTriggers triggers);
    void OverlapBox(glm::vec3 center, glm::vec3 halfExtents, glm::quat rotation, LayerMask mask,
                    QueryTriggers triggers, std::vector<Collider*>& out);
    void OverlapSphere(glm::vec3 center, float radius, LayerMask mask, QueryTriggers triggers,
                       std::vector<Collider*>& out);
    int OverlapBox(glm::vec3 center, glm::vec3 halfExtents, glm::quat rotation, LayerMask mask,
                   QueryTriggers triggers, std::span<Collider*> out);
    int OverlapSphere(glm::vec3 center, float radius, LayerMask mask, QueryTriggers triggers,
                      std::span<Collider*> out);
    // Picks up moved transforms now (every query and step does this itself).
    void SyncTransforms();

    // For the physics components.
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void RefreshCollider(Collider& collider);
    Rigidbody* AttachedBody(const Collider& collider);
    Bounds BoundsOf(const Collider& collider) const;
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    void AddJoint(Joint& joint);
    void RemoveJoint(Joint& joint);
    void RefreshJoint(Joint& joint);
    bool IsConnected(const Joint& joint) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace kt
