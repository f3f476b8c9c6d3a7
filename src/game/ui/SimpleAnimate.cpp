/*
 * Runs a routine that drives an object's scale and its group's opacity from two curves. OnEnable
 * starts it and keeps its handle in running_, which the routine empties when it reaches its end.
 */
#include "game/ui/SimpleAnimate.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

namespace kt {

void SimpleAnimate::OnEnable() {
    // Two routines would otherwise write the same scale and opacity.
    StopRoutine(running_);
    running_ = StartRoutine(Animate());
}

Routine SimpleAnimate::Animate() {
    const double length = std::max(0.0, static_cast<double>(duration));
    for (double timer = 0.0; timer <= length; timer += Time::deltaTime()) {
        // The test avoids dividing 0 by 0: with length 0 the loop still makes one pass, since 0 <=
        // 0.
        Apply(length > 0.0 ? static_cast<float>(std::clamp(timer / length, 0.0, 1.0)) : 0.0f);
        co_await NextFrame();
    }
    running_ = {};
    if (autoDeactivate) gameObject().SetActive(false);
}

void SimpleAnimate::Apply(float t) {
    if (CanvasGroup* group = canvasGroup.Get()) group->alpha = alphaCurve.Evaluate(t);
    transform().SetLocalScale(glm::vec3(popCurve.Evaluate(t)));
}

KT_COMPONENT(SimpleAnimate) {
    t.Field("popCurve", &SimpleAnimate::popCurve);
    t.Field("alphaCurve", &SimpleAnimate::alphaCurve);
    t.Field("canvasGroup", &SimpleAnimate::canvasGroup);
    t.Field("duration", &SimpleAnimate::duration);
    t.Field("autoDeactivate", &SimpleAnimate::autoDeactivate);
}

} // namespace kt
