/*
 * Runs Bullet's convex-convex algorithm for a box and a triangle on a short-lived copy of the
 * triangle that borrows its polyhedron from a shared store. The create function places each
 * algorithm in the dispatcher's memory; each contact pass then looks the triangle up by its nine
 * coordinates and builds the polyhedron on a miss. The store alone owns the polyhedra, so it must
 * outlive the algorithms made with it.
 */
#include "engine/physics/TriangleContacts.h"

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionShapes/btConvexPolyhedron.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include <cstring>
#include <new>

namespace kt {

namespace {

// A copy of a triangle that carries a kept polyhedron (and does not free it).
class TriangleWithPolyhedron final : public btTriangleShape {
public:
    TriangleWithPolyhedron(const btTriangleShape& triangle, btConvexPolyhedron* polyhedron)
        : btTriangleShape(triangle.m_vertices1[0], triangle.m_vertices1[1], triangle.m_vertices1[2]) {
        // The base constructor takes only the corners, so the margin is copied separately; it is
        // not part of the store's key.
        setMargin(triangle.getMargin());
        m_polyhedron = polyhedron;
    }
    // Bullet's base destructor frees a polyhedron it still points to, which would leave the store
    // holding a dangling pointer.
    ~TriangleWithPolyhedron() override { m_polyhedron = nullptr; }
};

class BoxTriangleAlgorithm final : public btConvexConvexAlgorithm {
public:
    BoxTriangleAlgorithm(const btConvexConvexAlgorithm::CreateFunc& convex, TrianglePolyhedra& polyhedra,
                         btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* box,
                         const btCollisionObjectWrapper* triangle)
        : btConvexConvexAlgorithm(info.m_manifold, info, box, triangle, convex.m_pdSolver,
                                  convex.m_numPerturbationIterations,
                                  convex.m_minimumPointsPerturbationThreshold),
          polyhedra_(polyhedra) {}

    void processCollision(const btCollisionObjectWrapper* box, const btCollisionObjectWrapper* triangle,
                          const btDispatcherInfo& dispatchInfo, btManifoldResult* resultOut) override {
        const auto& shape = *static_cast<const btTriangleShape*>(triangle->getCollisionShape());
        TriangleWithPolyhedron withPolyhedron(shape, polyhedra_.For(shape));
        // Only the shape differs from the wrapper passed in: the object, transform, part and
        // triangle numbers stay, so contacts are still reported against the mesh.
        const btCollisionObjectWrapper wrapper(triangle->m_parent, &withPolyhedron,
                                               triangle->m_collisionObject, triangle->m_worldTransform,
                                               triangle->m_partId, triangle->m_index);
        btConvexConvexAlgorithm::processCollision(box, &wrapper, dispatchInfo, resultOut);
    }

private:
    TrianglePolyhedra& polyhedra_;
};

} // namespace

TrianglePolyhedra::TrianglePolyhedra() = default;
TrianglePolyhedra::~TrianglePolyhedra() = default;

size_t TrianglePolyhedra::Hash::operator()(const Key& key) const {
    uint64_t h = 14695981039346656037ull; // FNV-1a over the bits
    for (float f : key) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        h = (h ^ bits) * 1099511628211ull;
    }
    return static_cast<size_t>(h);
}

btConvexPolyhedron* TrianglePolyhedra::For(const btTriangleShape& triangle) {
    Key key;
    for (int v = 0; v < 3; ++v)
        for (int i = 0; i < 3; ++i)
            key[static_cast<size_t>(3 * v + i)] = triangle.m_vertices1[v][i];
    if (auto found = kept_.find(key); found != kept_.end()) return found->second.get();
    // Emptying frees every polyhedron handed out before, so a returned pointer holds only until a
    // later miss on a full store. Doing it before the insertion keeps the count at 262,144 or
    // less.
    if (kept_.size() >= kMaxKept) kept_.clear();

    // Made as Bullet makes it for one contact: the vertices in the order (2, 0, 1), its three edges,
    // a face each way; then Bullet's own finishing (centre, face planes, inner box).
    const btVector3* v = triangle.m_vertices1;
    auto polyhedron = std::make_unique<btConvexPolyhedron>();
    btVector3 edges[3] = {v[1] - v[0], v[2] - v[1], v[0] - v[2]};
    // An edge of almost no length stays as it is, since normalizing it would divide by about zero;
    // the normal below is treated likewise.
    for (btVector3& e : edges)
        if (e.length2() > SIMD_EPSILON) e.normalize();
    polyhedron->m_vertices.push_back(v[2]);
    polyhedron->m_vertices.push_back(v[0]);
    polyhedron->m_vertices.push_back(v[1]);
    btVector3 normal = edges[0].cross(edges[1]);
    if (normal.length2() > SIMD_EPSILON) normal.normalize();
    const int faces[2][3] = {{0, 1, 2}, {0, 2, 1}};
    for (int side = 0; side < 2; ++side) {
        const btVector3 n = side == 0 ? normal : -normal;
        btFace face;
        // The plane is n·x + d = 0, with d the negated lowest corner distance along n. A triangle
        // at z = 2 with normal +z gives d = -2; its other side, with normal -z, gives d = 2.
        btScalar lowest = BT_LARGE_FLOAT;
        for (int i : faces[side]) {
            face.m_indices.push_back(i);
            lowest = btMin(lowest, v[i].dot(n));
        }
        face.m_plane[0] = n.x();
        face.m_plane[1] = n.y();
        face.m_plane[2] = n.z();
        face.m_plane[3] = -lowest;
        polyhedron->m_faces.push_back(face);
    }
    for (const btVector3& e : edges)
        polyhedron->m_uniqueEdges.push_back(e);
    polyhedron->initialize2();
    // Bullet clips the triangle's own corners (0, 1, 2) against the box; the face the clipping
    // takes gives its corners in the same order.
    for (int f = 0; f < polyhedron->m_faces.size(); ++f) {
        // Indices refer to the stored order (2, 0, 1), so 1, 2, 0 name the triangle's corners 0,
        // 1, 2.
        btFace& face = polyhedron->m_faces[f];
        face.m_indices[0] = 1;
        face.m_indices[1] = 2;
        face.m_indices[2] = 0;
    }
    // Taken before the move empties the unique_ptr; the polyhedron keeps this address even when
    // the map rehashes.
    btConvexPolyhedron* made = polyhedron.get();
    kept_.emplace(key, std::move(polyhedron));
    return made;
}

BoxTriangleCreateFunc::BoxTriangleCreateFunc(const btConvexConvexAlgorithm::CreateFunc& convex,
                                             TrianglePolyhedra& polyhedra)
    : convex_(convex), polyhedra_(polyhedra) {}

int BoxTriangleCreateFunc::algorithmSize() { return static_cast<int>(sizeof(BoxTriangleAlgorithm)); }

btCollisionAlgorithm*
BoxTriangleCreateFunc::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                const btCollisionObjectWrapper* box,
                                                const btCollisionObjectWrapper* triangle) {
    void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(BoxTriangleAlgorithm));
    return new (memory) BoxTriangleAlgorithm(convex_, polyhedra_, info, box, triangle);
}

} // namespace kt
