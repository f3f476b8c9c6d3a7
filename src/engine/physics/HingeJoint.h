// A hinge about `axis` through `anchor`, optionally limited to an angle range measured from the pose
// the joint was made in (knees, elbows, doors).
#pragma once

#include "engine/physics/Joint.h"

namespace kt {

class HingeJoint : public Joint {
public:
    bool useLimits = false;
    float minLimit = -90.0f; // degrees, -180..0
    float maxLimit = 90.0f;  // degrees, 0..180

protected:
    glm::quat LocalBasis() const override;
    btTypedConstraint* CreateConstraint(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                                        const btTransform& frameB) const override;
};

} // namespace kt
