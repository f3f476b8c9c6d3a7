/*
 * Checks a triangle list, keeps it, and answers segment and box queries by walking Bullet's tree
 * over it. Create moves the lists into Impl before building the Bullet objects, because those hold
 * raw pointers into the lists instead of copies. Each query passes a small callback to the tree,
 * which calls it for candidate triangles; the callback runs the exact test or the visitor and
 * carries the result back.
 */
#include "engine/physics/TriangleMesh.h"

#include "engine/services/Log.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <btBulletCollisionCommon.h>

#include <cmath>

namespace kt {

namespace {

glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btVector3 ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }

// Triangles do not arrive sorted by distance, so each test receives the best fraction so far and a
// hit overwrites the previous triangle number.
class RayCallback final : public btTriangleCallback {
public:
    RayCallback(const glm::vec3& from, const glm::vec3& to, float limit)
        : from_(from), to_(to), fraction(limit) {}
    void processTriangle(btVector3* t, int, int triangleIndex) override {
        if (RaycastTriangle(from_, to_, ToGlm(t[0]), ToGlm(t[1]), ToGlm(t[2]), fraction, normal)) {
            triangle = triangleIndex;
            hit = true;
        }
    }
    glm::vec3 from_, to_;
    float fraction;
    glm::vec3 normal{0.0f};
    int triangle = -1;
    bool hit = false;
};

class VisitCallback final : public btTriangleCallback {
public:
    explicit VisitCallback(TriangleVisitor& visitor) : visitor_(visitor) {}
    void processTriangle(btVector3* t, int, int) override {
        // The tree walk cannot be stopped from here; once the answer is known the rest are skipped.
        if (!done) done = visitor_.Visit(ToGlm(t[0]), ToGlm(t[1]), ToGlm(t[2]));
    }
    TriangleVisitor& visitor_;
    bool done = false;
};

} // namespace

// Member order matters: destruction runs backwards, so the shape goes before the array it reads,
// and the array before the vertices and indices it points into.
struct TriangleMesh::Impl {
    std::vector<glm::vec3> vertices;
    std::vector<uint32_t> indices;
    Bounds bounds;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
    std::unique_ptr<btTriangleInfoMap> edges; // which edges are shared, so that bodies slide over them
};

TriangleMesh::TriangleMesh() : impl_(std::make_unique<Impl>()) {}
TriangleMesh::~TriangleMesh() = default;

std::shared_ptr<const TriangleMesh> TriangleMesh::Create(std::vector<glm::vec3> vertices,
                                                         std::vector<uint32_t> indices) {
    if (indices.empty() || indices.size() % 3 != 0) {
        Log::Error("TriangleMesh: expected three vertex numbers per triangle, got ", indices.size());
        return nullptr;
    }
    // This also refuses an empty vertex list, since at least three numbers are present by now and
    // none can be below zero vertices.
    for (size_t i = 0; i < indices.size(); ++i)
        if (indices[i] >= vertices.size()) {
            Log::Error("TriangleMesh: vertex number ", indices[i], " at ", i, " is out of range (",
                       vertices.size(), " vertices)");
            return nullptr;
        }
    // Starts inside out, so the first vertex sets both corners. Vertices that no triangle uses
    // widen the bounds too.
    Bounds bounds{glm::vec3(INFINITY), glm::vec3(-INFINITY)};
    for (size_t i = 0; i < vertices.size(); ++i) {
        const glm::vec3& v = vertices[i];
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
            Log::Error("TriangleMesh: vertex ", i, " is not finite");
            return nullptr;
        }
        bounds.min = glm::min(bounds.min, v);
        bounds.max = glm::max(bounds.max, v);
    }
    // The constructor is private, which rules out std::make_shared.
    std::shared_ptr<TriangleMesh> mesh(new TriangleMesh());
    Impl& m = *mesh->impl_;
    m.vertices = std::move(vertices);
    m.indices = std::move(indices);
    m.bounds = bounds;
    static_assert(sizeof(glm::vec3) == 3 * sizeof(btScalar),
                  "vertices are handed to Bullet as packed floats");
    // Both strides are 12 bytes: three 32-bit numbers per triangle and three floats per vertex.
    // Twelve indices, for example, make four triangles.
    m.array = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(m.indices.size() / 3), reinterpret_cast<int*>(m.indices.data()),
        3 * int(sizeof(uint32_t)), static_cast<int>(m.vertices.size()),
        reinterpret_cast<btScalar*>(m.vertices.data()), int(sizeof(glm::vec3)));
    // The flag asks for quantized tree bounds, which take less memory; the tree itself is built in
    // this call.
    m.shape = std::make_unique<btBvhTriangleMeshShape>(m.array.get(), true);
    return mesh;
}

void TriangleMesh::PrepareContacts() const {
    if (impl_->edges) return;
    impl_->edges = std::make_unique<btTriangleInfoMap>();
    // Bullet also records the table in the shape without owning it, so Impl keeps it alive. Being
    // const does not prevent this, as the change is made through impl_.
    btGenerateInternalEdgeInfo(impl_->shape.get(), impl_->edges.get());
}

const std::vector<glm::vec3>& TriangleMesh::vertices() const { return impl_->vertices; }
const std::vector<uint32_t>& TriangleMesh::indices() const { return impl_->indices; }
const Bounds& TriangleMesh::bounds() const { return impl_->bounds; }
btBvhTriangleMeshShape* TriangleMesh::bulletShape() const { return impl_->shape.get(); }

bool TriangleMesh::Raycast(const glm::vec3& from, const glm::vec3& to, float& fraction, glm::vec3& normal,
                           int& triangle) const {
    // The caller's fraction is the starting limit, and on a miss none of the three outputs is
    // touched.
    RayCallback callback(from, to, fraction);
    impl_->shape->performRaycast(&callback, ToBt(from), ToBt(to));
    if (!callback.hit) return false;
    fraction = callback.fraction;
    normal = callback.normal;
    triangle = callback.triangle;
    return true;
}

bool TriangleMesh::AnyTriangle(const Bounds& box, TriangleVisitor& visitor) const {
    // Spares the tree walk, and any call of the visitor, when the box misses the whole mesh.
    if (!box.Overlaps(impl_->bounds)) return false;
    VisitCallback callback(visitor);
    impl_->shape->processAllTriangles(&callback, ToBt(box.min), ToBt(box.max));
    return callback.done;
}

} // namespace kt
