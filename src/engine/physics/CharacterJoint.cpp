#include "engine/physics/CharacterJoint.h"

#include "engine/math/Math.h"
#include "engine/scene/Reflect.h"

#include <btBulletDynamicsCommon.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace kt {

// The cone-twist frame: x along the twist axis, z along the swing axis (Bullet's swing 1 turns about
// z, swing 2 about y).
glm::quat CharacterJoint::LocalBasis() const {
    glm::vec3 x = axis;
    glm::vec3 z = swingAxis;
    OrthoNormalize(x, z);
    const glm::vec3 y = glm::cross(z, x);
    return glm::quat_cast(glm::mat3(x, y, z));
}

btTypedConstraint* CharacterJoint::CreateConstraint(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                                                    const btTransform& frameB) const {
    // Bullet's twist range is symmetric: turning A's frame to the middle of [low, high] centres it.
    // Bullet measures B's twist from A, and A is this body: so the turn goes the other way.
    const float low = Clamp(lowTwistLimit, -180.0f, 0.0f);
    const float high = Clamp(highTwistLimit, 0.0f, 180.0f);
    btTransform centred = frameA;
    centred.setBasis(frameA.getBasis() *
                     btMatrix3x3(btQuaternion(btVector3(1, 0, 0), -0.5f * (low + high) * kDeg2Rad)));
    // Held to the world: Bullet's fixed body, whose space is the world's (the one-body constructor
    // would read frameB in A's axes).
    auto* joint = new btConeTwistConstraint(a, b ? *b : btTypedConstraint::getFixedBody(), centred, frameB);
    joint->setLimit(Clamp(swing1Limit, 0.0f, 180.0f) * kDeg2Rad, Clamp(swing2Limit, 0.0f, 180.0f) * kDeg2Rad,
                    0.5f * (high - low) * kDeg2Rad);
    return joint;
}

KT_COMPONENT(CharacterJoint) {
    t.Base<Joint>();
    t.Field("swingAxis", &CharacterJoint::swingAxis);
    t.Field("lowTwistLimit", &CharacterJoint::lowTwistLimit);
    t.Field("highTwistLimit", &CharacterJoint::highTwistLimit);
    t.Field("swing1Limit", &CharacterJoint::swing1Limit);
    t.Field("swing2Limit", &CharacterJoint::swing2Limit);
}

} // namespace kt
