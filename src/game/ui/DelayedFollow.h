// Lets an element glide after a target at a steady speed: the menus' selection indicator moves to the
// entry that was chosen instead of jumping there.
//
// Each frame, while a target is set, the element's world position steps towards the target's by at
// most `speed` times the frame time, and lands on it exactly once within reach. The element's own
// transform is taken when the component first becomes active. Interface elements move through their
// Transform as well (a RectTransform keeps its anchored position in step with it), so the same
// component serves a rect of the interface and an object of the scene.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace kt {

class Transform;

class DelayedFollow : public Component {
public:
    float speed = 5.0f;    // world units per second (canvas units for an interface element), >= 0
    Ref<Transform> target; // what it glides after; empty: it stays where it is
    Ref<Transform> rTrans; // its own transform, taken when it first becomes active

    // Glides to `newTarget` from where it is now.
    void SetTarget(Transform* newTarget);
    // Jumps onto `newTarget` now and keeps following it.
    void SetTargetImmediate(Transform* newTarget);

    void OnEnable() override;
    void Update() override;

    // Squared distance under which the element counts as on its target and is left alone (0.00001²).
    static constexpr float kArrivedSqrDistance = 1e-10f;
};

} // namespace kt
