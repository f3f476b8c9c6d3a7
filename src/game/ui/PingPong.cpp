/*
 * Starts one endless scale tween on its own object, back and forth between the starting scale and
 * that scale times X and Y.
 */
#include "game/ui/PingPong.h"

#include "engine/scene/Reflect.h"
#include "engine/tween/HashTween.h"

namespace kt {

void PingPong::Start() {
    // The z factor of 1 leaves the depth scale as it is.
    HashTween::ScaleBy(gameObject(), {X, Y, 1.0f},
                       {.time = time, .easeType = effectType, .loopType = 2, .isLocal = true});
}

KT_COMPONENT(PingPong) {
    t.Field("X", &PingPong::X).Range(0.0, 100.0);
    t.Field("Y", &PingPong::Y).Range(0.0, 100.0);
    t.Field("time", &PingPong::time).Range(0.0, 3600.0, "s");
    t.Field("effectType", &PingPong::effectType).Range(0, 32);
}

} // namespace kt
