/*
 * Forwards the static physics calls to the PhysicsWorld service of the current engine context,
 * which is looked up again on each call, so nothing here keeps state. The overlap queries come in
 * two forms, one that returns a new vector and one that fills the caller's span and returns a
 * count. A hit reaches its body and transform through its collider.
 */
#include "engine/physics/Physics.h"

#include "engine/core/EngineContext.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace kt {

namespace {
PhysicsWorld& CurrentWorld() { return EngineContext::Current().Service<PhysicsWorld>(); }
} // namespace

// A ray that found nothing leaves the collider null, so callers can ask for the body without
// testing the hit first.
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

bool Physics::Raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit& hit, float maxDistance,
                      LayerMask mask, QueryTriggers triggers) {
    return CurrentWorld().Raycast(origin, direction, hit, maxDistance, mask, triggers);
}

std::vector<Collider*> Physics::OverlapBox(glm::vec3 center, glm::vec3 halfExtents, glm::quat rotation,
                                           LayerMask mask, QueryTriggers triggers) {
    std::vector<Collider*> out;
    CurrentWorld().OverlapBox(center, halfExtents, rotation, mask, triggers, out);
    return out;
}

std::vector<Collider*> Physics::OverlapSphere(glm::vec3 center, float radius, LayerMask mask,
                                              QueryTriggers triggers) {
    std::vector<Collider*> out;
    CurrentWorld().OverlapSphere(center, radius, mask, triggers, out);
    return out;
}

int Physics::OverlapBoxNonAlloc(glm::vec3 center, glm::vec3 halfExtents, std::span<Collider*> results,
                                glm::quat rotation, LayerMask mask, QueryTriggers triggers) {
    // The span as last argument picks the world's overload that writes into the caller's memory.
    return CurrentWorld().OverlapBox(center, halfExtents, rotation, mask, triggers, results);
}

int Physics::OverlapSphereNonAlloc(glm::vec3 center, float radius, std::span<Collider*> results,
                                   LayerMask mask, QueryTriggers triggers) {
    return CurrentWorld().OverlapSphere(center, radius, mask, triggers, results);
}

glm::vec3 Physics::gravity() { return CurrentWorld().gravity(); }
void Physics::SetGravity(glm::vec3 gravity) { CurrentWorld().SetGravity(gravity); }

} // namespace kt
