#include "game/ui/TweenHandlerStandIn.h"

#ifndef KT_REAL_TWEEN_HANDLER
#include "engine/scene/Reflect.h"

namespace kt::test {

KT_REGISTER_TYPE(TweenHandlerStandIn, "TweenHandler") {
    t.Field("m_EffectType", &TweenHandlerStandIn::m_EffectType);
    t.Field("mf_Time", &TweenHandlerStandIn::mf_Time);
    t.Field("effectType", &TweenHandlerStandIn::effectType);
    // Both operations append to the one static Calls() list, which HasEntered searches from the
    // end, so an element's latest call decides.
    t.Operation("Call_Anim", &TweenHandlerStandIn::Call_Anim);
    t.Operation("Reverse_Anim", &TweenHandlerStandIn::Reverse_Anim);
}

} // namespace kt::test
#endif
