// Box-against-triangle contacts for Bullet, with each triangle's polyhedral features built once.
//
// Bullet meets a box (which has polyhedral features, for separating-axis contacts) and a mesh one
// triangle at a time; for each triangle it made a polyhedron at every step and threw it away, and
// making one searches for its inner box in up to 2,048 containment tests: on a dense mesh (a bowl
// with a ragdoll lying in it) that was most of a headless run. This algorithm, registered for box
// against triangle in the physics world's dispatcher, hands Bullet's own convex algorithm a copy of
// the triangle that carries a polyhedron kept from the first contact with that triangle, so the
// separating-axis test and the clipping of the box's face run as before without the search. The
// kept polyhedra are keyed by the triangle's vertices (bit for bit) and belong to the world.
#pragma once

#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>

#include <array>
#include <memory>
#include <unordered_map>

class btConvexPolyhedron;
class btTriangleShape;

namespace kt {

// The polyhedra of the triangles met so far.
class TrianglePolyhedra {
public:
    TrianglePolyhedra();
    ~TrianglePolyhedra();
    // The polyhedron of a triangle (its two faces and three edges), made on the first call.
    btConvexPolyhedron* For(const btTriangleShape& triangle);
    size_t size() const { return kept_.size(); }

private:
    using Key = std::array<float, 9>;
    struct Hash {
        size_t operator()(const Key& key) const;
    };
    // More than this many kept (scaled meshes rescaled again and again) starts the store afresh.
    static constexpr size_t kMaxKept = 1 << 18;
    std::unordered_map<Key, std::unique_ptr<btConvexPolyhedron>, Hash> kept_;
};

class BoxTriangleCreateFunc final : public btCollisionAlgorithmCreateFunc {
public:
    // `convex` is the configuration's own convex-convex create function, whose solver settings the
    // algorithm keeps.
    BoxTriangleCreateFunc(const btConvexConvexAlgorithm::CreateFunc& convex, TrianglePolyhedra& polyhedra);
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                   const btCollisionObjectWrapper* box,
                                                   const btCollisionObjectWrapper* triangle) override;
    // The algorithm's size: the dispatcher's pool of algorithms must be made with room for it.
    static int algorithmSize();

private:
    const btConvexConvexAlgorithm::CreateFunc& convex_;
    TrianglePolyhedra& polyhedra_;
};

} // namespace kt
