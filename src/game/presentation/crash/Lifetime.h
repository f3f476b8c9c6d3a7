// Removes its object a fixed time after it starts: for short-lived spawned objects (effects).
#pragma once

#include "engine/core/Component.h"

namespace kt {

class Lifetime : public Component {
public:
    float lifetime = 0.0f; // s of game time from the object's first frame; 0 or less: at the end of
                           // that frame; infinity: never

    void Start() override;
};

} // namespace kt
