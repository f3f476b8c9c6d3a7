// A sphere: `center` and `radius` (m) in the object's space; the radius scales by the largest
// component of the object's lossy scale.
#pragma once

#include "engine/physics/Collider.h"

namespace kt {

class SphereCollider : public Collider {
public:
    glm::vec3 center{0.0f}; // m, object space
    float radius = 0.5f;    // m, > 0

    ColliderShape shape() const override;
};

} // namespace kt
