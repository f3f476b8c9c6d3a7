#include "game/presentation/crash/CrashHandler.h"

#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Reflect.h"
#include "engine/services/Log.h"
#include "engine/services/Random.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace kt {

// Setting the fields (from data, or an edit) captures the rest pose of the bones outside the ragdoll;
// at run time the list is only read.
void CrashHandler::OnValidate() {
    initialRotations.clear();
    for (const Ref<Transform>& ref : nonRagdollTransforms) {
        Transform* t = ref.Get();
        initialRotations.emplace_back(t, t ? t->localRotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    }
}

namespace {

bool IsFinite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void Freeze(Rigidbody& body) {
    body.collisionDetectionMode = CollisionDetectionMode::Discrete;
    body.isKinematic = true;
}

// The layers that bodies on `layer` collide with.
LayerMask MetBy(int layer) {
    const PhysicsSettings& settings = EngineContext::Current().Service<PhysicsWorld>().settings();
    LayerMask mask;
    for (int other = 0; other < 32; ++other)
        if (settings.CollisionsMeet(layer, other)) mask.value |= 1u << other;
    return mask;
}

// Whether `shape`, placed at `center` turned by `rotation`, is more than kSkin deep in anything on
// `mask`. A box or a capsule is tested as its box, a sphere as itself.
bool IsSunk(const ColliderShape& shape, glm::vec3 center, glm::quat rotation, LayerMask mask) {
    constexpr float kSkin = 0.02f; // m: lying on a surface is not being in it
    glm::vec3 half(0.0f);
    switch (shape.kind) {
    case ColliderShape::Kind::Box: half = 0.5f * shape.size; break;
    case ColliderShape::Kind::Sphere:
        return !Physics::OverlapSphere(center, std::max(shape.radius - kSkin, 0.0f), mask).empty();
    case ColliderShape::Kind::Capsule:
        half = glm::vec3(shape.radius);
        if (shape.direction >= 0 && shape.direction < 3) half[shape.direction] = 0.5f * shape.height;
        break;
    default: return false;
    }
    return !Physics::OverlapBox(center, glm::max(half - kSkin, glm::vec3(0.0f)), rotation, mask).empty();
}

} // namespace

// A crash often comes at the moment the rider meets a surface with the board turned into it. Released
// there, a board sunk into a ramp or the ground would be pushed out through the far side of the
// surface and fall out of the world, so it is first moved back the way the rider came (or up, if the
// rider was nearly still), 5 cm at a time up to 1 m, until it is clear; one that is never clear stays.
void CrashHandler::FreeBoard(Rigidbody& body, glm::vec3 velocity) {
    const Collider* collider = body.gameObject().GetComponent<Collider>();
    if (!collider) return;
    const ColliderShape shape = collider->shape();
    Transform& t = body.transform();
    const glm::quat rotation = t.rotation();
    const LayerMask mask = MetBy(body.gameObject().layer());
    const glm::vec3 start = t.TransformPoint(shape.center);
    if (!IsSunk(shape, start, rotation, mask)) return;
    constexpr float kStep = 0.05f, kFarthest = 1.0f; // m
    const float speed = glm::length(velocity);
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    for (const glm::vec3 away : {speed > 0.5f ? -velocity / speed : up, up}) {
        for (float d = kStep; d <= kFarthest + 1e-4f; d += kStep) {
            if (IsSunk(shape, start + away * d, rotation, mask)) continue;
            t.SetPosition(t.position() + away * d);
            return;
        }
    }
}

void CrashHandler::OnEnable() {
    for (const Ref<Rigidbody>& ref : rbs)
        if (Rigidbody* body = ref.Get()) Freeze(*body);
    if (Rigidbody* body = board.Get()) Freeze(*body);
}

void CrashHandler::Crash(glm::vec3 velocity) {
    // A velocity that is not a number would poison the whole simulation, not only this ragdoll.
    if (!IsFinite(velocity)) {
        Log::Warning("CrashHandler on '", gameObject().name(),
                     "': crash velocity is not finite; released from rest");
        velocity = glm::vec3(0.0f);
    }
    for (const Ref<Rigidbody>& ref : rbs) {
        Rigidbody* body = ref.Get();
        if (!body) continue;
        body->isKinematic = false;
        body->collisionDetectionMode = CollisionDetectionMode::Continuous;
        const float r = Random::Value();
        body->SetVelocity(velocity * r);
    }
    if (Rigidbody* body = board.Get()) {
        // Still kinematic, the board's angular velocity is its turn over the last step, as the rider
        // and the pose moved it. Read before the switch, which clears it.
        glm::vec3 spin = body->angularVelocity();
        const float rate = glm::length(spin);
        if (!std::isfinite(rate))
            spin = glm::vec3(0.0f);
        else if (rate > boardSpinLimit)
            spin *= std::max(boardSpinLimit, 0.0f) / rate;
        FreeBoard(*body, velocity);
        body->isKinematic = false;
        body->collisionDetectionMode = CollisionDetectionMode::Continuous;
        // Riding, the board has no collider in the world; from now on it meets the park.
        if (Collider* shape = body->gameObject().GetComponent<Collider>()) shape->SetEnabled(true);
        body->SetVelocity(velocity);
        body->SetAngularVelocity(spin);
    }
    for (const TransRot& rest : initialRotations)
        if (Transform* t = rest.trans.Get()) t->SetLocalRotation(rest.rot);
}

KT_RECORD(CrashHandler::TransRot) {
    t.Field("trans", &CrashHandler::TransRot::trans);
    t.Field("rot", &CrashHandler::TransRot::rot);
}

KT_COMPONENT(CrashHandler) {
    t.Field("rbs", &CrashHandler::rbs);
    t.Field("nonRagdollTransforms", &CrashHandler::nonRagdollTransforms);
    t.Field("initialRotations", &CrashHandler::initialRotations);
    t.Field("board", &CrashHandler::board);
    t.Field("boardSpinLimit", &CrashHandler::boardSpinLimit).Range(0.0f, 2000.0f, "degrees/s");
}

} // namespace kt
