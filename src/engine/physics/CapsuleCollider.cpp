/*
 * Copies the capsule's fields as they stand, without scaling or range checks, into a
 * ColliderShape, and registers the same four fields on top of Collider's.
 */
#include "engine/physics/CapsuleCollider.h"

#include "engine/scene/Reflect.h"

namespace kt {

ColliderShape CapsuleCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.center = center;
    s.radius = radius;
    s.height = height;
    s.direction = direction;
    return s;
}

KT_COMPONENT(CapsuleCollider) {
    t.Base<Collider>();
    t.Field("center", &CapsuleCollider::center);
    t.Field("radius", &CapsuleCollider::radius);
    t.Field("height", &CapsuleCollider::height);
    t.Field("direction", &CapsuleCollider::direction);
}

} // namespace kt
