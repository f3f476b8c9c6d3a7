/*
 * Keeps a shared triangle mesh and describes it as a collider shape; raw arrays are first built
 * into a mesh.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/scene/Reflect.h"

namespace kt {

void MeshCollider::SetMesh(std::vector<glm::vec3> vertices, std::vector<uint32_t> indices) {
    SetMesh(TriangleMesh::Create(std::move(vertices), std::move(indices)));
}

void MeshCollider::SetMesh(std::shared_ptr<const TriangleMesh> mesh) {
    mesh_ = std::move(mesh);
    OnValidate(); // rebuilds the shape at once when in a world
}

ColliderShape MeshCollider::shape() const {
    ColliderShape s;
    // Without a mesh the shape keeps its default kind. The pointer is borrowed, so `mesh_` must
    // outlive its use.
    if (mesh_) {
        s.kind = ColliderShape::Kind::Mesh;
        s.mesh = mesh_.get();
    }
    return s;
}

KT_COMPONENT(MeshCollider) { t.Base<Collider>(); }

} // namespace kt
