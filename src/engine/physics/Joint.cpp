/*
 * Carries a joint's life cycle over to the physics world: enabling adds it, while disabling,
 * editing and destroying go through world_, which is null as long as no world holds the joint.
 */
#include "engine/physics/Joint.h"

#include "engine/core/EngineContext.h"
#include "engine/math/Math.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Reflect.h"

namespace kt {

Joint::~Joint() {
    if (world_) world_->RemoveJoint(*this);
}

bool Joint::isConnected() const { return world_ && world_->IsConnected(*this); }

void Joint::OnEnable() { EngineContext::Current().Service<PhysicsWorld>().AddJoint(*this); }

void Joint::OnDisable() {
    if (world_) world_->RemoveJoint(*this);
}

void Joint::OnValidate() {
    // The refresh drops the constraint, and the next fixed step makes it again.
    if (world_) world_->RefreshJoint(*this);
}

glm::quat Joint::LocalBasis() const { return FromToRotation(kRight, axis); }

KT_COMPONENT(Joint) {
    t.Field("connectedBody", &Joint::connectedBody);
    t.Field("anchor", &Joint::anchor);
    t.Field("axis", &Joint::axis);
    t.Field("enableCollision", &Joint::enableCollision);
}

} // namespace kt
