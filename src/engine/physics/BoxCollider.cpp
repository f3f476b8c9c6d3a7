/*
 * Copies the box's centre and edge lengths, unscaled, into a ColliderShape, and registers both
 * fields on top of Collider's.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/scene/Reflect.h"

namespace kt {

ColliderShape BoxCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.center = center;
    s.size = size;
    return s;
}

KT_COMPONENT(BoxCollider) {
    t.Base<Collider>();
    t.Field("center", &BoxCollider::center);
    t.Field("size", &BoxCollider::size);
}

} // namespace kt
