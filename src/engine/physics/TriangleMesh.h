// A static triangle mesh with its bounding volume hierarchy, for mesh colliders.
//
// Built once from a vertex list and three vertex numbers per triangle, with the tree (and, when the
// physics first steps with it, the table of shared edges that lets bodies slide across triangle seams
// without catching on them), then shared by every collider that uses it. The mesh
// answers the two questions the physics asks of it in its own space: where a segment first crosses
// it, and whether any triangle near a box satisfies a test, stopping at the first that does.
#pragma once

#include "engine/physics/ConvexShape.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class btBvhTriangleMeshShape;

namespace kt {

class TriangleVisitor {
public:
    virtual ~TriangleVisitor() = default;
    // Returns true to stop: the answer is known.
    virtual bool Visit(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) = 0;
};

class TriangleMesh {
public:
    // Refuses (logs why and returns nullptr) a mesh with no triangle, a vertex number out of range, a
    // count of numbers that is not a multiple of three, or a vertex that is not finite.
    static std::shared_ptr<const TriangleMesh> Create(std::vector<glm::vec3> vertices,
                                                      std::vector<uint32_t> indices);
    ~TriangleMesh();
    TriangleMesh(const TriangleMesh&) = delete;
    TriangleMesh& operator=(const TriangleMesh&) = delete;

    const std::vector<glm::vec3>& vertices() const;
    const std::vector<uint32_t>& indices() const;
    size_t triangleCount() const { return indices().size() / 3; }
    const Bounds& bounds() const;

    // The nearest crossing of the segment from→to below `fraction` (a fraction of the segment), which
    // it replaces; the normal faces `from`.
    bool Raycast(const glm::vec3& from, const glm::vec3& to, float& fraction, glm::vec3& normal,
                 int& triangle) const;
    // Visits the triangles whose bounds may meet `box` until the visitor stops; returns whether it did.
    bool AnyTriangle(const Bounds& box, TriangleVisitor& visitor) const;

    btBvhTriangleMeshShape* bulletShape() const;
    // Makes the table of shared edges that bodies' contacts with the mesh read (once; later calls do
    // nothing). It is most of the cost of a mesh and only the simulation's contacts need it, so the
    // physics makes it before the first step with the mesh in the world, not when the mesh is made:
    // a scene's meshes then cost its first frame nothing, which runs no step in the window.
    void PrepareContacts() const;

private:
    TriangleMesh();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace kt
