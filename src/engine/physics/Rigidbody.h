// Rigid bodies: objects moved by the simulation, or by code with the simulation knowing it.
//
// A dynamic body drives its transform: after each physics step its object's world position and
// rotation are set from the simulation (a body's centre of mass is its object's origin). Setting the
// transform of a dynamic body by code teleports it, keeping its velocity. A kinematic body follows
// its transform instead, pushes dynamic bodies out of its way and sets off trigger volumes. The
// colliders on the body's object and on descendants without a body of their own make its shape
// (mesh colliders excepted).
//
// The body joins the physics world in OnEnable and leaves it in OnDisable (its velocity is kept
// while it is out). Field changes take effect at the next physics step; a velocity or angular velocity
// set on a kinematic body just switched to dynamic is held and given to it when the switch takes effect.
#pragma once

#include "engine/core/Component.h"

#include <glm/vec3.hpp>

class btRigidBody;

namespace kt {

class PhysicsWorld;
struct BodyRecord;

enum class CollisionDetectionMode { Discrete, Continuous };
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Component {
public:
    float mass = 1.0f;         // kg, > 0
    float drag = 0.0f;         // 1/s, linear: 0 none, 0..10 sensible
    float angularDrag = 0.05f; // 1/s, angular: 0 none, 0..10 sensible
    bool useGravity = true;
    bool isKinematic = false;
    bool freezeRotation = false; // the simulation never turns it (characters)
    // Continuous sweeps fast bodies so that they cannot pass through thin geometry in one step.
    CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;

    ~Rigidbody() override;

    glm::vec3 velocity() const; // m/s
    void SetVelocity(glm::vec3 velocity);
    glm::vec3 angularVelocity() const; // degrees/s about each world axis
    void SetAngularVelocity(glm::vec3 degreesPerSecond);
    // Force (N) and Acceleration (m/s²) act over the next step; Impulse (N·s) and VelocityChange (m/s)
    // at once. Kinematic bodies ignore forces.
    void AddForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
    bool IsSleeping() const;
    void WakeUp();

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    BodyRecord* record_ = nullptr;
    btRigidBody* body_ = nullptr;
    // Held while the body is out of a world, and handed to it on entry.
    glm::vec3 velocity_{0.0f};
    glm::vec3 angularVelocityRadians_{0.0f};
    // `velocity_` waits for the body's switch from kinematic to dynamic (SetVelocity in between).
    bool velocityPending_ = false;
    // The same for `angularVelocityRadians_` (SetAngularVelocity in between).
    bool angularVelocityPending_ = false;
};

} // namespace kt
