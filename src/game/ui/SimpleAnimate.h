// A pop-in animation from two curves: each time the object is enabled, its local scale follows
// `popCurve` and its group's opacity `alphaCurve` over `duration` seconds of game time, after which
// the object hides itself (with `autoDeactivate`).
//
// Every enabling stops the running animation and replays it from the start. The curves are read over
// t = timer / duration clamped to 0..1, once at enabling and then once per frame, the timer growing
// by the frame time after each; the last frame shown is the one with the last timer <= duration (t = 1
// only where the timer lands on it). With `duration` 0 (or below, which counts as 0) the values at
// t = 0 are shown for one frame.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/math/AnimationCurve.h"

namespace kt {

class CanvasGroup;

class SimpleAnimate : public Component {
public:
    // Scale on all three axes over t (0..1). Unset in data: 1 throughout, so the object keeps its size.
    AnimationCurve popCurve = AnimationCurve::Constant(0.0f, 1.0f, 1.0f);
    // The group's opacity (0..1) over t; used only with a canvasGroup.
    AnimationCurve alphaCurve = AnimationCurve::Constant(0.0f, 1.0f, 1.0f);
    Ref<CanvasGroup> canvasGroup; // optional
    float duration = 0.5f;        // seconds of game time, 0 or more
    bool autoDeactivate = true;

    void OnEnable() override;

private:
    Routine Animate();
    // The curves' values at t on the object and its group.
    void Apply(float t);

    RoutineHandle running_;
};

} // namespace kt
