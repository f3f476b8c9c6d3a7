// Colliders: the shapes of objects, for the simulation, the physics queries and trigger volumes.
//
// A collider sits on its object's layer and follows its object's transform: position, rotation, and
// the lossy scale for primitives. With a Rigidbody on its object or an ancestor it moves with that
// body (mesh colliders excepted: they stay static); without one it is static, but code may still
// move it, and the physics picks up the move before its next step or query. A trigger collider does
// not collide: it reports bodies that enter and leave it (OnTriggerEnter / OnTriggerExit).
//
// Colliders join the physics world in OnEnable and leave it in OnDisable. Each gets a creation number
// when it is made; queries return colliders in that order. Changing a shape field (size, radius, ...)
// takes effect at the next physics step, or at once after OnValidate().
#pragma once

#include "engine/core/Component.h"
#include "engine/physics/ConvexShape.h"

#include <glm/vec3.hpp>

#include <cstdint>

namespace kt {

class PhysicsWorld;
class Rigidbody;
class TriangleMesh;
struct ColliderRecord;

// What a collider is, in its object's space before scale.
struct ColliderShape {
    enum class Kind : uint8_t { None, Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::None;
    glm::vec3 center{0.0f};
    glm::vec3 size{0.0f}; // box: edge lengths
    float radius = 0.0f;  // sphere, capsule
    float height = 0.0f;  // capsule: end to end, caps included
    int direction = 1;    // capsule: 0 x, 1 y, 2 z
    const TriangleMesh* mesh = nullptr;

    friend bool operator==(const ColliderShape&, const ColliderShape&) = default;
};

class Collider : public Component {
public:
    bool isTrigger = false;

    Collider();
    ~Collider() override;

    // The order of creation: queries and trigger notices are sorted by it.
    uint64_t creationIndex() const { return creationIndex_; }
    // The body this collider moves with (on its object or an ancestor), or nullptr when static.
    Rigidbody* attachedRigidbody() const;
    // The world-space box around the collider as the physics last placed it; empty when not in a world.
    Bounds bounds() const;

    virtual ColliderShape shape() const = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnValidate() override;

private:
    friend class PhysicsWorld;
    uint64_t creationIndex_;
    PhysicsWorld* world_ = nullptr;
    ColliderRecord* record_ = nullptr;
};

} // namespace kt
