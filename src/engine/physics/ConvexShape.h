// World-space primitive shapes and the exact tests that the physics queries and trigger volumes run
// on them.
//
// A ConvexShape is a box, a sphere or a capsule placed in the world: its centre, its axes and its
// dimensions after the object's scale. The overlap tests answer "do these touch?" and nothing more,
// so they stop as soon as the answer is known: separating axes for boxes and triangles, closest
// points for spheres and capsules. Touching counts as overlapping. The ray tests hit a surface from
// outside only: a ray that starts inside a shape does not hit it. Triangles are two-sided. Plain glm,
// no Bullet; every function is pure.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

#include <cstdint>

namespace kt {

// An axis-aligned box in the world.
struct Bounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};

    bool Overlaps(const Bounds& other) const {
        return min.x <= other.max.x && max.x >= other.min.x && min.y <= other.max.y && max.y >= other.min.y &&
               min.z <= other.max.z && max.z >= other.min.z;
    }
};

struct ConvexShape {
    enum class Kind : uint8_t { Box, Sphere, Capsule };

    Kind kind = Kind::Sphere;
    glm::vec3 center{0.0f};
    glm::mat3 axes{1.0f};        // columns: the shape's local x, y and z in the world, unit length
    glm::vec3 halfExtents{0.0f}; // box
    float radius = 0.0f;         // sphere and capsule
    float halfSegment = 0.0f;    // capsule: half the length of the segment between the caps' centres
    int axis = 1;                // capsule: the column of `axes` the segment runs along

    static ConvexShape Box(glm::vec3 center, glm::quat rotation, glm::vec3 halfExtents);
    static ConvexShape Sphere(glm::vec3 center, float radius);
    static ConvexShape Capsule(glm::vec3 center, glm::quat rotation, int axis, float radius,
                               float halfSegment);

    Bounds bounds() const;
    // Capsule: the ends of its core segment.
    glm::vec3 segmentStart() const { return center - axes[axis] * halfSegment; }
    glm::vec3 segmentEnd() const { return center + axes[axis] * halfSegment; }
};

bool Overlap(const ConvexShape& a, const ConvexShape& b);
bool OverlapTriangle(const ConvexShape& shape, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);

// The first point where the ray from `origin` along the unit `direction` enters the shape, no further
// than `maxDistance`.
bool RaycastShape(const ConvexShape& shape, const glm::vec3& origin, const glm::vec3& direction,
                  float maxDistance, float& distance, glm::vec3& normal);

// Where the segment from→to crosses the triangle, as a fraction of the segment, if that is below
// `fraction` (which it then replaces). The normal faces `from`. A segment that starts or ends on the
// triangle's plane does not cross it; the edges carry a tolerance relative to the triangle's size so
// that a ray cannot slip between two triangles that share an edge.
bool RaycastTriangle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& a, const glm::vec3& b,
                     const glm::vec3& c, float& fraction, glm::vec3& normal);

} // namespace kt
