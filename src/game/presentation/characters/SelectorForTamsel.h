// The short hint beside the rider's display that tells the player how to change the rider.
//
// Before its first frame it starts three tweens at once, on game time: the image on its own object
// flashes to a hot pink four times (0.3 s a pass, after 2 s, back and forth so that it ends on its own
// colour); the `guide` label types out "Change Player With arrows" (1 s, after 0.5 s); and the label
// shrinks away to nothing (0.5 s, after 3 s). Nothing is kept: the tweens end on their own or with
// their targets.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace kt {

class Text;

class SelectorForTamsel : public Component {
public:
    static constexpr const char* kHint = "Change Player With arrows";

    Ref<Text> guide;

    void Start() override;
};

} // namespace kt
