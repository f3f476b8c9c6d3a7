#include "engine/physics/HingeJoint.h"

#include "engine/math/Math.h"
#include "engine/scene/Reflect.h"

#include <btBulletDynamicsCommon.h>

namespace kt {

// Bullet's hinge turns about its frames' z axis.
glm::quat HingeJoint::LocalBasis() const { return FromToRotation(kForward, axis); }

btTypedConstraint* HingeJoint::CreateConstraint(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                                                const btTransform& frameB) const {
    // Held to the world: Bullet's fixed body, whose space is the world's.
    auto* hinge = new btHingeConstraint(a, b ? *b : btTypedConstraint::getFixedBody(), frameA, frameB);
    // Bullet's relaxation factor is the limit's bounce: none, so that a limb stops at its limit.
    if (useLimits)
        hinge->setLimit(Clamp(minLimit, -180.0f, 0.0f) * kDeg2Rad, Clamp(maxLimit, 0.0f, 180.0f) * kDeg2Rad,
                        0.9f, 0.3f, 0.0f);
    return hinge;
}

KT_COMPONENT(HingeJoint) {
    t.Base<Joint>();
    t.Field("useLimits", &HingeJoint::useLimits);
    t.Field("minLimit", &HingeJoint::minLimit);
    t.Field("maxLimit", &HingeJoint::maxLimit);
}

} // namespace kt
