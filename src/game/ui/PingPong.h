// Makes an element pulse: its scale grows by factors on x and y and shrinks back, for ever.
//
// Starts once before the first frame, as a hashtable-style scale-by tween in ping-pong mode, so
// stopping the object's tweens (HashTween::Stop) stops the pulse where it is.
#pragma once

#include "engine/core/Component.h"

namespace kt {

class PingPong : public Component {
public:
    float X = 1.3f;     // scale factor on x at the far end of the pulse, > 0
    float Y = 1.3f;     // scale factor on y at the far end of the pulse, > 0
    float time = 0.3f;  // seconds of one half of the pulse (growing, or shrinking)
    int effectType = 0; // ease-curve code 0..32 of the pulse

    void Start() override;
};

} // namespace kt
