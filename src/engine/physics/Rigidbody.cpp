/*
 * Passes velocities, forces and wake-ups to a Bullet body while one exists, and keeps velocities
 * in the component while none does. Enabling hands the component to the physics world of the
 * current engine context; disabling or destroying it takes it out of the world it is in. Reads and
 * writes choose between the Bullet body and the held values by the same state, so a velocity
 * waiting for a kinematic body to turn dynamic reads back as set.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/EngineContext.h"
#include "engine/math/Math.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Reflect.h"

#include <btBulletDynamicsCommon.h>

namespace kt {

Rigidbody::~Rigidbody() {
    if (world_) world_->RemoveBody(*this);
}

void Rigidbody::OnEnable() { EngineContext::Current().Service<PhysicsWorld>().AddBody(*this); }

void Rigidbody::OnDisable() {
    if (world_) world_->RemoveBody(*this);
}

glm::vec3 Rigidbody::velocity() const {
    return body_ && !velocityPending_ ? ToGlm(body_->getLinearVelocity()) : velocity_;
}

// With a body that is kinematic and meant to stay so, no branch applies and the value is dropped.
void Rigidbody::SetVelocity(glm::vec3 velocity) {
    if (!body_) {
        velocity_ = velocity;
    } else if (!body_->isKinematicObject()) {
        body_->setLinearVelocity(ToBt(velocity));
        // Bullet does not wake a sleeping body when its velocity is set, so without this it would
        // stay put.
        body_->activate(true);
    } else if (!isKinematic) {
        // Made dynamic this step (a ragdoll released on a crash): Bullet still has it kinematic, and
        // would drop the velocity, until the next step rebuilds it.
        velocity_ = velocity;
        velocityPending_ = true;
    }
}

glm::vec3 Rigidbody::angularVelocity() const {
    // Both sources are in radians, so one conversion serves either.
    return (body_ && !angularVelocityPending_ ? ToGlm(body_->getAngularVelocity())
                                              : angularVelocityRadians_) *
           kRad2Deg;
}

void Rigidbody::SetAngularVelocity(glm::vec3 degreesPerSecond) {
    const glm::vec3 radians = degreesPerSecond * kDeg2Rad;
    if (!body_) {
        angularVelocityRadians_ = radians;
    } else if (!body_->isKinematicObject()) {
        body_->setAngularVelocity(ToBt(radians));
        body_->activate(true);
    } else if (!isKinematic) {
        // Made dynamic this step: held like the velocity in SetVelocity.
        angularVelocityRadians_ = radians;
        angularVelocityPending_ = true;
    }
}

void Rigidbody::AddForce(glm::vec3 force, ForceMode mode) {
    // A body just switched to dynamic is still kinematic in Bullet, so forces on it are dropped,
    // not held as velocities are. The inverse mass check also guards the division below.
    if (!body_ || body_->isKinematicObject() || body_->getInvMass() == 0.0f) return;
    switch (mode) {
    case ForceMode::Force: body_->applyCentralForce(ToBt(force)); break;
    // Dividing by the inverse mass multiplies by the mass: at 2 kg the inverse is 0.5, so 3 m/s²
    // becomes 6 N.
    case ForceMode::Acceleration: body_->applyCentralForce(ToBt(force / body_->getInvMass())); break;
    case ForceMode::Impulse: body_->applyCentralImpulse(ToBt(force)); break;
    case ForceMode::VelocityChange: body_->setLinearVelocity(body_->getLinearVelocity() + ToBt(force)); break;
    }
    body_->activate(true);
}

// False without a body, and also while Bullet only wants to deactivate it.
bool Rigidbody::IsSleeping() const { return body_ && body_->getActivationState() == ISLAND_SLEEPING; }

void Rigidbody::WakeUp() {
    if (body_) body_->activate(true);
}

KT_ENUM(CollisionDetectionMode, {"Discrete", 0}, {"Continuous", 1})

KT_COMPONENT(Rigidbody) {
    t.Field("mass", &Rigidbody::mass);
    t.Field("drag", &Rigidbody::drag);
    t.Field("angularDrag", &Rigidbody::angularDrag);
    t.Field("useGravity", &Rigidbody::useGravity);
    t.Field("isKinematic", &Rigidbody::isKinematic);
    t.Field("freezeRotation", &Rigidbody::freezeRotation);
    t.Field("collisionDetectionMode", &Rigidbody::collisionDetectionMode);
}

} // namespace kt
