// Joints: constraints between this object's Rigidbody and another body (or the world).
//
// The joint sits on an object with a Rigidbody. `anchor` and `axis` are in that object's space;
// the connected body's side is placed where the anchor is when the joint is made, which is at the
// first physics step at which both bodies are in the world. A joint whose connected body is
// destroyed stays broken; with no connected body it holds to the world. Field changes take effect
// when the joint is next enabled.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

class btRigidBody;
class btTransform;
class btTypedConstraint;

namespace kt {

class PhysicsWorld;
class Rigidbody;
struct JointRecord;

class Joint : public Component {
public:
    Ref<Rigidbody> connectedBody; // empty: the world
    glm::vec3 anchor{0.0f};       // m, this object's space
    glm::vec3 axis{1.0f, 0.0f, 0.0f};
    bool enableCollision = false; // whether the two bodies still collide with each other

    ~Joint() override;

    // Whether the constraint exists now.
    bool isConnected() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnValidate() override;

protected:
    friend class PhysicsWorld;
    // The joint's frame in its object's space before scale: its rotation's x axis is `axis` unless a
    // joint type needs another.
    virtual glm::quat LocalBasis() const;
    // Makes the constraint with the frames in each body's space (b null: the world's).
    virtual btTypedConstraint* CreateConstraint(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                                                const btTransform& frameB) const = 0;

private:
    PhysicsWorld* world_ = nullptr;
    JointRecord* record_ = nullptr;
};

} // namespace kt
