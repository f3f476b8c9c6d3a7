// Geometry to draw: indexed triangles with positions, normals, colours and texture coordinates.
//
// A mesh is plain data shared by pointer between the renderers that draw it. The drawing back end
// keeps one GPU copy per mesh and uploads it again whenever `version()` has changed (call
// `MarkChanged` after editing the vectors). Triangles wind counter-clockwise seen from their front.
#pragma once

#include "engine/math/Color.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace kt {

struct Vertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    Color color = Color::White; // multiplied with the material's colour
    glm::vec2 uv{0.0f};
};

struct MeshBounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 extents() const { return (max - min) * 0.5f; }
};

class Mesh {
public:
    Mesh();

    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices; // three per triangle

    // Call after changing the vectors: recomputes the bounds and bumps the version.
    void MarkChanged();
    uint64_t id() const { return id_; }
    uint32_t version() const { return version_; }
    const MeshBounds& bounds() const { return bounds_; }
    size_t triangleCount() const { return indices.size() / 3; }

private:
    uint64_t id_;
    uint32_t version_ = 1;
    MeshBounds bounds_;
};

using MeshPtr = std::shared_ptr<Mesh>;

} // namespace kt
