// A capsule along one of the object's axes (`direction` 0 x, 1 y, 2 z): `height` end to end, caps
// included, and `radius` (m). The height scales with the object's scale along the axis, the radius
// with the larger of the other two; a height below twice the radius makes a sphere.
#pragma once

#include "engine/physics/Collider.h"

namespace kt {

class CapsuleCollider : public Collider {
public:
    glm::vec3 center{0.0f}; // m, object space
    float radius = 0.5f;    // m, > 0
    float height = 2.0f;    // m, end to end
    int direction = 1;      // 0 x, 1 y, 2 z

    ColliderShape shape() const override;
};

} // namespace kt
