// A ball-and-socket joint with a twist range about `axis` and an elliptical swing cone, for ragdoll
// limbs (a cone-twist constraint). Swing 1 turns about `swingAxis`, swing 2 about the axis
// perpendicular to both; the twist range need not be centred on zero.
#pragma once

#include "engine/physics/Joint.h"

namespace kt {

class CharacterJoint : public Joint {
public:
    glm::vec3 swingAxis{0.0f, 1.0f, 0.0f}; // this object's space; made perpendicular to `axis`
    float lowTwistLimit = -20.0f;          // degrees, -180..0
    float highTwistLimit = 70.0f;          // degrees, 0..180
    float swing1Limit = 40.0f;             // degrees, 0..180
    float swing2Limit = 40.0f;             // degrees, 0..180

protected:
    glm::quat LocalBasis() const override;
    btTypedConstraint* CreateConstraint(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                                        const btTransform& frameB) const override;
};

} // namespace kt
