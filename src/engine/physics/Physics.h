// The physics queries, on the current engine's physics world.
//
//     RaycastHit hit;
//     if (Physics::Raycast(axle + up * 0.4f, -up, hit, 0.65f, skateMask)) { ... hit.point, hit.normal ... }
//     for (Collider* c : Physics::OverlapSphere(p, 0.3f, LayerMask::GetMask({"GrindSpline"}))) { ... }
//
// Every query first picks up transforms that code has moved since the last step, so that it sees
// the scene as it is now. Results come in the colliders' creation order (ties of a ray included):
// callers that act on the first one act on the same one every run. Trigger colliders are only
// reported when asked for. A query with a zero direction or a non-finite input finds nothing.
// Returned colliders stay valid for the rest of the frame.
#pragma once

#include "engine/scene/Layers.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <span>
#include <vector>

namespace kt {

class Collider;
class Rigidbody;
class Transform;

enum class QueryTriggers { Ignore, Collide };

struct RaycastHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f}; // unit, facing the ray's origin
    float distance = 0.0f;  // m from the origin
    Collider* collider = nullptr;
    int triangleIndex = -1; // the mesh triangle hit; -1 for other shapes

    Rigidbody* rigidbody() const;
    Transform* transform() const;
};

class Physics {
public:
    // Rays longer than this are cut to it (m): an unbounded ray would lose all precision.
    static constexpr float kMaxRayDistance = 1e5f;

    // The nearest surface along `direction` (normalised here) no further than `maxDistance`; an
    // empty hit and false when there is none. A ray does not hit a shape it starts inside.
    static bool Raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit& hit, float maxDistance,
                        LayerMask mask, QueryTriggers triggers = QueryTriggers::Ignore);

    // Every collider touching the box (half extents in metres) or the sphere.
    static std::vector<Collider*> OverlapBox(glm::vec3 center, glm::vec3 halfExtents, glm::quat rotation,
                                             LayerMask mask, QueryTriggers triggers = QueryTriggers::Ignore);
    static std::vector<Collider*> OverlapSphere(glm::vec3 center, float radius, LayerMask mask,
                                                QueryTriggers triggers = QueryTriggers::Ignore);
    // The same into a caller's buffer: the first results.size() colliders in creation order, and their
    // count. No allocation once the world has answered a query of that size.
    static int OverlapBoxNonAlloc(glm::vec3 center, glm::vec3 halfExtents, std::span<Collider*> results,
                                  glm::quat rotation, LayerMask mask,
                                  QueryTriggers triggers = QueryTriggers::Ignore);
    static int OverlapSphereNonAlloc(glm::vec3 center, float radius, std::span<Collider*> results,
                                     LayerMask mask, QueryTriggers triggers = QueryTriggers::Ignore);

    static glm::vec3 gravity();
    static void SetGravity(glm::vec3 gravity);
};

} // namespace kt
