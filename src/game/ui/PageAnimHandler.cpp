/*
 * Gathers a page's TweenHandlers once and then starts all their entrances or all their exits in a
 * single pass. Awake fills the list that both calls walk, and both calls are registered as
 * operations under their own names.
 */
#include "game/ui/PageAnimHandler.h"

#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"
#include "game/ui/TweenHandler.h"

namespace kt {

void PageAnimHandler::Awake() {
    Tween_Objs.clear();
    for (TweenHandler* element : gameObject().GetComponentsInChildren<TweenHandler>())
        Tween_Objs.emplace_back(element);
}

void PageAnimHandler::OnEnable() { mb_FstTime = true; }

// A call may destroy or re-parent elements; the list itself is never changed here.
void PageAnimHandler::Call_TweenIn() {
    // Each reference is resolved just before its use, so an element destroyed by an earlier one's
    // call in this loop is skipped.
    for (const Ref<TweenHandler>& ref : Tween_Objs)
        if (TweenHandler* element = ref.Get()) element->Call_Anim();
}

void PageAnimHandler::Call_TweenOut() {
    for (const Ref<TweenHandler>& ref : Tween_Objs)
        if (TweenHandler* element = ref.Get()) element->Reverse_Anim();
}

KT_COMPONENT(PageAnimHandler) {
    t.Operation("Call_TweenIn", &PageAnimHandler::Call_TweenIn);
    t.Operation("Call_TweenOut", &PageAnimHandler::Call_TweenOut);
}

} // namespace kt
