// Two fixed intro animations on the fluent tweens, started once before the first frame.
//
//   justAnimate  the picture of `objectToAnimate` blinks (alpha to 1 over 0.3 s and back, yo-yo,
//                quadratic in-out, 100000 passes) and the object scales to 1 over 0.5 s after 1 s
//                (quadratic out)
//   otherwise    the texts `txt[0]` and `txt[1]` (world-space texts in the scene) move along their
//                local z to -0.2 over 1 s, with a back-out overshoot, after 1.2 s and 2 s
//
// Missing objects are skipped.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace kt {

class GameObject;
class Transform;

class VarnixController : public Component {
public:
    std::vector<Ref<Transform>> txt; // entries 0 and 1 are used
    bool justAnimate = false;
    Ref<GameObject> objectToAnimate; // with a picture (an interface graphic)

    static constexpr float kTextZ = -0.2f; // metres, local z the texts come to

    void Start() override;
};

} // namespace kt
