#include "game/ui/DelayedFollow.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/scene/Reflect.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace kt {

void DelayedFollow::OnEnable() {
    if (!rTrans) rTrans = Ref<Transform>(&transform());
}

void DelayedFollow::SetTarget(Transform* newTarget) { target = Ref<Transform>(newTarget); }

void DelayedFollow::SetTargetImmediate(Transform* newTarget) {
    if (!rTrans) rTrans = Ref<Transform>(&transform());
    target = Ref<Transform>(newTarget);
    if (newTarget) rTrans->SetPosition(newTarget->position());
}

void DelayedFollow::Update() {
    const Transform* goal = target.Get();
    Transform* self = rTrans.Get();
    if (!goal || !self) return;
    const glm::vec3 from = self->position();
    const glm::vec3 to = goal->position();
    const glm::vec3 gap = to - from;
    const float squaredDistance = glm::dot(gap, gap);
    // Already there; and a target at a non-finite place (a NaN or endless gap) is not followed.
    if (!(squaredDistance >= kArrivedSqrDistance) || !std::isfinite(squaredDistance)) return;
    // A NaN or negative speed (bad data) leaves it where it is; an endless one jumps onto the target.
    const float step = speed * static_cast<float>(Time::deltaTime());
    if (!(step > 0.0f)) return;
    self->SetPosition(MoveTowards(from, to, step));
}

KT_COMPONENT(DelayedFollow) {
    t.Field("speed", &DelayedFollow::speed);
    t.Field("target", &DelayedFollow::target);
}

} // namespace kt
