#include "game/presentation/crash/CrashHandler.h"

#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Reflect.h"
#include "engine/services/Log.h"
#include "engine/services/Random.h"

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

} // namespace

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
