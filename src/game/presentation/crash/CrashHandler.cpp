#include "game/presentation/crash/CrashHandler.h"

#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Reflect.h"
#include "engine/services/Log.h"
#include "engine/services/Random.h"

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

void CrashHandler::OnEnable() {
    for (const Ref<Rigidbody>& ref : rbs) {
        if (Rigidbody* body = ref.Get()) {
            body->collisionDetectionMode = CollisionDetectionMode::Discrete;
            body->isKinematic = true;
        }
    }
}

void CrashHandler::Crash(glm::vec3 velocity) {
    // A velocity that is not a number would poison the whole simulation, not only this ragdoll.
    if (!std::isfinite(velocity.x) || !std::isfinite(velocity.y) || !std::isfinite(velocity.z)) {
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
}

} // namespace kt
