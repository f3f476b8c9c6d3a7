// A static triangle mesh collider: the park's ground, ramps and rails.
//
// The mesh is set from code (the park builder), in the object's space; building its tree costs about
// 14 ms per 20,000 triangles, so objects that repeat a shape share one TriangleMesh. A mesh collider
// follows its transform, scale included, but never moves with a Rigidbody: it is always static.
// Rays hit both sides of its triangles.
#pragma once

#include "engine/physics/Collider.h"
#include "engine/physics/TriangleMesh.h"

#include <memory>
#include <vector>

namespace kt {

class MeshCollider : public Collider {
public:
    // Builds the mesh (three vertex numbers per triangle); a mesh that cannot be built leaves none.
    void SetMesh(std::vector<glm::vec3> vertices, std::vector<uint32_t> indices);
    void SetMesh(std::shared_ptr<const TriangleMesh> mesh);
    const std::shared_ptr<const TriangleMesh>& sharedMesh() const { return mesh_; }

    ColliderShape shape() const override;

private:
    std::shared_ptr<const TriangleMesh> mesh_;
};

} // namespace kt
