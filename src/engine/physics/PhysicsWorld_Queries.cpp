// Ray casts and overlaps. Both walk the query tree (one leaf per collider) for candidates and then run
// an exact test on each: ConvexShape's tests for primitives, the mesh's own tree for meshes. Overlaps
// only need to know whether a collider touches, so a mesh test stops at the first touching triangle;
// that is what makes them a small fraction of Bullet's contactTest, which builds full manifolds.
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/TriangleMesh.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include <algorithm>
#include <cmath>

namespace kt {

namespace {

// Bullet-style ray tests miss a surface lying exactly at the ray's far end, and in single precision
// report such a hit a few 1e-7 beyond it: the ray is cast this much further (m)...
constexpr float kRayOvershoot = 1e-3f;
// ...and hits are kept up to this much beyond the requested distance (m).
constexpr float kRayEndTolerance = 1e-5f;

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool Finite(const glm::quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

bool Overlaps(const btDbvtVolume& v, const Bounds& b) {
    const btVector3& lo = v.Mins();
    const btVector3& hi = v.Maxs();
    return lo.x() <= b.max.x && hi.x() >= b.min.x && lo.y() <= b.max.y && hi.y() >= b.min.y &&
           lo.z() <= b.max.z && hi.z() >= b.min.z;
}

glm::vec3 ToMeshSpace(const Pose& pose, const glm::vec3& world) {
    return (glm::inverse(pose.rotation) * (world - pose.position)) / pose.scale;
}

glm::vec3 ToWorld(const Pose& pose, const glm::vec3& local) {
    return pose.position + pose.rotation * (pose.scale * local);
}

// A world box as a box in a mesh's space.
Bounds ToMeshSpace(const Pose& pose, const Bounds& world) {
    const glm::vec3 center = ToMeshSpace(pose, (world.min + world.max) * 0.5f);
    const glm::vec3 half = (world.max - world.min) * 0.5f;
    const glm::mat3 toLocal = glm::transpose(glm::mat3_cast(pose.rotation));
    glm::vec3 reach(0.0f);
    for (int i = 0; i < 3; ++i)
        reach += glm::abs(toLocal[i]) * half[i];
    reach /= glm::abs(pose.scale);
    return {center - reach, center + reach};
}

class ConvexVisitor final : public TriangleVisitor {
public:
    ConvexVisitor(const ConvexShape& shape, const Pose* pose) : shape_(shape), pose_(pose) {}
    bool Visit(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) override {
        if (!pose_) return OverlapTriangle(shape_, a, b, c);
        return OverlapTriangle(shape_, ToWorld(*pose_, a), ToWorld(*pose_, b), ToWorld(*pose_, c));
    }

private:
    const ConvexShape& shape_;
    const Pose* pose_;
};

bool MeshTouches(const ColliderRecord& r, const ConvexShape& shape) {
    if (!r.mesh) return false;
    const Bounds box = shape.bounds();
    ConvexVisitor visitor(shape, r.meshAtOrigin ? nullptr : &r.pose);
    return r.mesh->AnyTriangle(r.meshAtOrigin ? box : ToMeshSpace(r.pose, box), visitor);
}

bool Wanted(const ColliderRecord& r, LayerMask mask, QueryTriggers triggers) {
    if (triggers == QueryTriggers::Ignore && r.collider->isTrigger) return false;
    return mask.Contains(r.collider->gameObject().layer());
}

// The record's surface along the ray, nearer than `limit`.
bool RaycastRecord(const ColliderRecord& r, const glm::vec3& origin, const glm::vec3& direction, float limit,
                   float& distance, glm::vec3& normal, int& triangle) {
    if (r.built.kind != ColliderShape::Kind::Mesh) {
        triangle = -1;
        return RaycastShape(r.convex, origin, direction, limit, distance, normal);
    }
    if (!r.mesh) return false;
    const glm::vec3 end = origin + direction * limit;
    // A little past 1, so that a hit exactly as far as the best so far is still seen (ties go to the
    // earlier-made collider).
    float fraction = 1.0f + 1e-6f;
    glm::vec3 localNormal;
    if (r.meshAtOrigin) {
        if (!r.mesh->Raycast(origin, end, fraction, localNormal, triangle)) return false;
        normal = localNormal;
    } else {
        if (!r.mesh->Raycast(ToMeshSpace(r.pose, origin), ToMeshSpace(r.pose, end), fraction, localNormal,
                             triangle))
            return false;
        normal = glm::normalize(r.pose.rotation * (localNormal / r.pose.scale));
    }
    distance = fraction * limit;
    return true;
}

} // namespace

void PhysicsWorld::Impl::Gather(const Bounds& box, uint64_t trees, std::vector<ColliderRecord*>& out) {
    out.clear();
    if (GameObject::layerChangeCount() != layersFiled) RefileLayers();
    for (int i = 0; i < kLayerTrees; ++i) {
        if (!((trees >> i) & 1u) || !layerTrees[i] || !layerTrees[i]->m_root) continue;
        stack.clear();
        stack.push_back(layerTrees[i]->m_root);
        while (!stack.empty()) {
            const btDbvtNode* node = stack.back();
            stack.pop_back();
            if (!Overlaps(node->volume, box)) continue;
            if (node->isinternal()) {
                stack.push_back(node->childs[1]);
                stack.push_back(node->childs[0]);
            } else {
                out.push_back(static_cast<ColliderRecord*>(node->data));
            }
        }
    }
}

bool PhysicsWorld::Impl::Raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit& hit, float maxDistance,
                                 LayerMask mask, QueryTriggers triggers) {
    hit = RaycastHit{};
    if (!Finite(origin) || !Finite(direction) || !(maxDistance >= 0.0f)) return false;
    const float lengthSq = glm::dot(direction, direction);
    if (!(lengthSq > 1e-12f)) return false;
    direction /= std::sqrt(lengthSq);
    const float limit = std::min(maxDistance, Physics::kMaxRayDistance);
    Sync(SyncMode::Query);
    if (!tree->m_root) return false;

    float best = limit + kRayOvershoot;
    ColliderRecord* bestRecord = nullptr;
    glm::vec3 bestNormal(0.0f);
    int bestTriangle = -1;
    // Slabs against each node's box, with the reach cut to the nearest hit so far; the sign of each
    // direction component picks the near and the far face up front, and most boxes are turned away
    // on their first axis.
    float inverse[3];
    int nearSide[3];
    for (int i = 0; i < 3; ++i) {
        inverse[i] = 1.0f / (direction[i] != 0.0f ? direction[i] : 1e-30f);
        nearSide[i] = inverse[i] < 0.0f;
    }
    auto crosses = [&](const btDbvtNode* node) {
        const btScalar* faces[2] = {node->volume.Mins().m_floats, node->volume.Maxs().m_floats};
        float enter = 0.0f;
        float exit = best;
        for (int i = 0; i < 3; ++i) {
            const float t0 = (faces[nearSide[i]][i] - origin[i]) * inverse[i];
            const float t1 = (faces[1 - nearSide[i]][i] - origin[i]) * inverse[i];
            enter = t0 > enter ? t0 : enter;
            exit = t1 < exit ? t1 : exit;
            if (enter > exit) return false;
        }
        return true;
    };
    if (stack.size() < 64) stack.resize(64);
    size_t depth = 0;
    if (crosses(tree->m_root)) stack[depth++] = tree->m_root;
    while (depth > 0) {
        const btDbvtNode* node = stack[--depth];
        if (node->isinternal()) {
            if (depth + 2 > stack.size()) stack.resize(stack.size() * 2);
            // The children are tested against the reach as it is now; a later hit only shrinks it.
            if (crosses(node->childs[1])) stack[depth++] = node->childs[1];
            if (crosses(node->childs[0])) stack[depth++] = node->childs[0];
            continue;
        }
        auto* r = static_cast<ColliderRecord*>(node->data);
        if (!Wanted(*r, mask, triggers)) continue;
        float distance = 0.0f;
        glm::vec3 normal;
        int triangle = -1;
        if (!RaycastRecord(*r, origin, direction, best, distance, normal, triangle)) continue;
        if (distance < best || (distance == best && bestRecord && r->sequence < bestRecord->sequence)) {
            best = distance;
            bestRecord = r;
            bestNormal = normal;
            bestTriangle = triangle;
        }
    }
    if (!bestRecord || best > limit + kRayEndTolerance) return false;
    hit.point = origin + direction * best;
    hit.normal = bestNormal;
    hit.distance = best;
    hit.collider = bestRecord->collider;
    hit.triangleIndex = bestTriangle;
    return true;
}

void PhysicsWorld::Impl::Overlap(const ConvexShape& shape, LayerMask mask, QueryTriggers triggers) {
    found.clear();
    Gather(shape.bounds(), mask.value, candidates); // layers outside 0..31 are never in a mask
    for (ColliderRecord* r : candidates)
        if (Wanted(*r, mask, triggers) && Touches(*r, shape)) found.push_back(r);
    std::sort(found.begin(), found.end(),
              [](const ColliderRecord* a, const ColliderRecord* b) { return a->sequence < b->sequence; });
}

bool PhysicsWorld::Impl::Touches(const ColliderRecord& r, const ConvexShape& shape) const {
    switch (r.built.kind) {
    case ColliderShape::Kind::None: return false;
    case ColliderShape::Kind::Mesh: return MeshTouches(r, shape);
    default: return kt::Overlap(r.convex, shape);
    }
}

bool PhysicsWorld::Impl::Touches(const ColliderRecord& a, const ColliderRecord& b) const {
    using Kind = ColliderShape::Kind;
    if (a.built.kind == Kind::None || b.built.kind == Kind::None) return false;
    if (a.built.kind == Kind::Mesh) return b.built.kind != Kind::Mesh && MeshTouches(a, b.convex);
    if (b.built.kind == Kind::Mesh) return MeshTouches(b, a.convex);
    return kt::Overlap(a.convex, b.convex);
}

// ---- The service's query entry points ---------------------------------------------------------------

bool PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit& hit, float maxDistance,
                           LayerMask mask, QueryTriggers triggers) {
    return impl_->Raycast(origin, direction, hit, maxDistance, mask, triggers);
}

namespace {
bool BoxQuery(glm::vec3 center, glm::vec3 halfExtents, glm::quat rotation, ConvexShape& out) {
    if (!Finite(center) || !Finite(halfExtents) || !Finite(rotation)) return false;
    const float lengthSq = glm::dot(rotation, rotation);
    rotation = lengthSq > 1e-12f ? rotation / std::sqrt(lengthSq) : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    out = ConvexShape::Box(center, rotation, glm::abs(halfExtents));
    return true;
}

bool SphereQuery(glm::vec3 center, float radius, ConvexShape& out) {
    if (!Finite(center) || !(radius >= 0.0f) || !std::isfinite(radius)) return false;
    out = ConvexShape::Sphere(center, radius);
    return true;
}

int CopyOut(const std::vector<ColliderRecord*>& found, std::span<Collider*> out) {
    const size_t n = std::min(found.size(), out.size());
    for (size_t i = 0; i < n; ++i)
        out[i] = found[i]->collider;
    return static_cast<int>(n);
}
} // namespace

void PhysicsWorld::OverlapBox(glm::vec3 center, glm::vec3 halfExtents, glm::quat rotation, LayerMask mask,
                              QueryTriggers triggers, std::vector<Collider*>& out) {
    ConvexShape shape;
    if (!BoxQuery(center, halfExtents, rotation, shape)) return;
    impl_->Sync(Impl::SyncMode::Query);
    impl_->Overlap(shape, mask, triggers);
    for (ColliderRecord* r : impl_->found)
        out.push_back(r->collider);
}

void PhysicsWorld::OverlapSphere(glm::vec3 center, float radius, LayerMask mask, QueryTriggers triggers,
                                 std::vector<Collider*>& out) {
    ConvexShape shape;
    if (!SphereQuery(center, radius, shape)) return;
    impl_->Sync(Impl::SyncMode::Query);
    impl_->Overlap(shape, mask, triggers);
    for (ColliderRecord* r : impl_->found)
        out.push_back(r->collider);
}

int PhysicsWorld::OverlapBox(glm::vec3 center, glm::vec3 halfExtents, glm::quat rotation, LayerMask mask,
                             QueryTriggers triggers, std::span<Collider*> out) {
    ConvexShape shape;
    if (!BoxQuery(center, halfExtents, rotation, shape)) return 0;
    impl_->Sync(Impl::SyncMode::Query);
    impl_->Overlap(shape, mask, triggers);
    return CopyOut(impl_->found, out);
}

int PhysicsWorld::OverlapSphere(glm::vec3 center, float radius, LayerMask mask, QueryTriggers triggers,
                                std::span<Collider*> out) {
    ConvexShape shape;
    if (!SphereQuery(center, radius, shape)) return 0;
    impl_->Sync(Impl::SyncMode::Query);
    impl_->Overlap(shape, mask, triggers);
    return CopyOut(impl_->found, out);
}

} // namespace kt
