/*
 * Describes the sphere to the collider code in object space, with no scale applied, and registers
 * its two fields for reflection.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/scene/Reflect.h"

namespace kt {

ColliderShape SphereCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.center = center;
    s.radius = radius;
    return s;
}

KT_COMPONENT(SphereCollider) {
    t.Base<Collider>();
    t.Field("center", &SphereCollider::center);
    t.Field("radius", &SphereCollider::radius);
}

} // namespace kt
