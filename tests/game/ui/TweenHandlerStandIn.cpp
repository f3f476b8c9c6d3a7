#include "game/ui/TweenHandlerStandIn.h"

#include "engine/scene/Reflect.h"

namespace kt::test {

KT_REGISTER_TYPE(TweenHandlerStandIn, "TweenHandler") {
    t.Operation("Call_Anim", &TweenHandlerStandIn::Call_Anim);
    t.Operation("Reverse_Anim", &TweenHandlerStandIn::Reverse_Anim);
}

} // namespace kt::test
