// A box: `center` and `size` (edge lengths, m) in the object's space, scaled by its lossy scale.
#pragma once

#include "engine/physics/Collider.h"

namespace kt {

class BoxCollider : public Collider {
public:
    glm::vec3 center{0.0f}; // m, object space
    glm::vec3 size{1.0f};   // m, edge lengths, > 0

    ColliderShape shape() const override;
};

} // namespace kt
