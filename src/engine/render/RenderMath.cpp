#include "engine/render/RenderMath.h"

#include <glm/common.hpp>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>

namespace kt {

Aabb WorldBounds(const MeshBounds& bounds, const glm::mat4& model) {
    // The centre moves with the matrix; each world half extent is the sum of the local ones weighed by
    // the absolute matrix entries, which is the box of the eight moved corners.
    const glm::vec3 c = bounds.center(), e = bounds.extents();
    Aabb box;
    box.center = glm::vec3(model * glm::vec4(c, 1.0f));
    const glm::mat3 m(model);
    for (int row = 0; row < 3; ++row)
        box.extents[row] = std::abs(m[0][row]) * e.x + std::abs(m[1][row]) * e.y + std::abs(m[2][row]) * e.z;
    return box;
}

Frustum Frustum::FromMatrix(const glm::mat4& m) {
    // Rows of the matrix combined (Gribb and Hartmann): clip-space -w <= x, y, z <= w.
    const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    Frustum f;
    f.planes[0] = r3 + r0;
    f.planes[1] = r3 - r0;
    f.planes[2] = r3 + r1;
    f.planes[3] = r3 - r1;
    f.planes[4] = r3 + r2;
    f.planes[5] = r3 - r2;
    for (glm::vec4& p : f.planes) {
        const float length = glm::length(glm::vec3(p));
        if (length > 0.0f) p /= length;
    }
    return f;
}

bool Frustum::Intersects(const Aabb& box) const {
    for (const glm::vec4& p : planes) {
        const glm::vec3 n(p);
        const float reach = glm::dot(glm::abs(n), box.extents);
        if (glm::dot(n, box.center) + p.w < -reach) return false;
    }
    return true;
}

ShadowVolume FitShadowVolume(const glm::mat4& cameraView, const glm::mat4& cameraProjection, float nearPlane,
                             float farPlane, glm::vec3 sunDirection, float distance, int mapSize,
                             float depthReach) {
    const glm::mat4 inverse = glm::inverse(cameraProjection * cameraView);
    const float range = std::max(farPlane - nearPlane, 1e-3f);
    const float t = std::clamp((distance - nearPlane) / range, 0.0f, 1.0f);
    // The slice of the view from the near plane out to `distance`: depth runs linearly along each
    // corner ray, so the slice's far corners lie at `t` between the near and far corners.
    glm::vec3 corners[8];
    int n = 0;
    for (float y : {-1.0f, 1.0f})
        for (float x : {-1.0f, 1.0f}) {
            glm::vec4 a = inverse * glm::vec4(x, y, -1.0f, 1.0f);
            glm::vec4 b = inverse * glm::vec4(x, y, 1.0f, 1.0f);
            const glm::vec3 nearCorner = glm::vec3(a) / a.w, farCorner = glm::vec3(b) / b.w;
            corners[n++] = nearCorner;
            corners[n++] = glm::mix(nearCorner, farCorner, t);
        }
    glm::vec3 centre(0.0f);
    for (const glm::vec3& c : corners)
        centre += c / 8.0f;
    float radius = 0.0f;
    for (const glm::vec3& c : corners)
        radius = std::max(radius, glm::length(c - centre));
    // Whole half metres, so that the box keeps its size (and its texels) while the camera turns.
    radius = std::max(0.5f, std::ceil(radius * 2.0f) * 0.5f);

    const glm::vec3 dir =
        glm::length(sunDirection) > 1e-6f ? glm::normalize(sunDirection) : glm::vec3(0, -1, 0);
    const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    ShadowVolume volume;
    volume.view = glm::lookAtRH(glm::vec3(0.0f), dir, up);
    volume.radius = radius;
    volume.texelMetres = 2.0f * radius / static_cast<float>(std::max(mapSize, 1));
    glm::vec3 c = glm::vec3(volume.view * glm::vec4(centre, 1.0f));
    c.x = std::floor(c.x / volume.texelMetres) * volume.texelMetres;
    c.y = std::floor(c.y / volume.texelMetres) * volume.texelMetres;
    // The view looks down -z: points towards the sun have larger z.
    volume.projection = glm::orthoRH_NO(c.x - radius, c.x + radius, c.y - radius, c.y + radius,
                                        -(c.z + radius + depthReach), -(c.z - radius));
    volume.viewProjection = volume.projection * volume.view;
    return volume;
}

} // namespace kt
