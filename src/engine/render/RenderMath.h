// The geometry the drawing back end decides with: world bounds of a mesh under a matrix, view
// frustums for culling, and the sun's shadow volume fitted around a camera.
//
// Pure functions on plain values, used once per frame per item (culling) and per frame (the shadow
// fit); kept apart from GL so that they can be tested and reused by any back end.
#pragma once

#include "engine/render/Mesh.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace kt {

// An axis-aligned box by centre and half extents.
struct Aabb {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};
};

// The world box around `bounds` carried by `model` (the box of the eight transformed corners).
Aabb WorldBounds(const MeshBounds& bounds, const glm::mat4& model);

// Six planes (left, right, bottom, top, near, far) of a view-projection matrix with GL's clip space,
// normals pointing inwards.
struct Frustum {
    glm::vec4 planes[6];

    static Frustum FromMatrix(const glm::mat4& viewProjection);
    // False only when the box lies wholly outside one plane (so a few boxes near corners pass).
    bool Intersects(const Aabb& box) const;
};

// The sun's shadow volume: an orthographic box along the light that holds a sphere around the part
// of the camera's view out to `distance`. Its centre moves in whole shadow-map texels, so that the
// shadows of still objects do not crawl as the camera moves.
struct ShadowVolume {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::mat4 viewProjection{1.0f};
    float radius = 0.0f;      // metres, half the box's width
    float texelMetres = 0.0f; // one shadow-map texel, in metres
};

// The camera's view and projection and its near and far planes; `sunDirection` is the way light travels.
// `depthReach` is how far towards the sun, beyond the sphere, casters are still caught (metres).
ShadowVolume FitShadowVolume(const glm::mat4& cameraView, const glm::mat4& cameraProjection, float nearPlane,
                             float farPlane, glm::vec3 sunDirection, float distance, int mapSize,
                             float depthReach);

} // namespace kt
