/*
 * Numbers newly built meshes from an atomic counter that starts at 1, and refreshes bounds and
 * version after edits.
 */
#include "engine/render/Mesh.h"

#include <glm/common.hpp>

#include <atomic>

namespace kt {

namespace {
std::atomic<uint64_t> nextMeshId{1};
}

Mesh::Mesh() : id_(nextMeshId++) {}

void Mesh::MarkChanged() {
    ++version_;
    if (vertices.empty()) {
        bounds_ = {};
        return;
    }
    // Starting from a real vertex keeps the origin from stretching the box.
    bounds_.min = bounds_.max = vertices.front().position;
    for (const Vertex& v : vertices) {
        bounds_.min = glm::min(bounds_.min, v.position);
        bounds_.max = glm::max(bounds_.max, v.position);
    }
}

} // namespace kt
