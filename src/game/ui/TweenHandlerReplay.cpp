/*
 * Runs the TweenHandlers of a subtree as a show: reset, entrance, then an optional exit and repeat
 * through timed calls. Start plays the first round, and each Replay schedules what follows it.
 * OnEnable acts only once Start has run, so the first showing is not played twice.
 */
#include "game/ui/TweenHandlerReplay.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/scene/Reflect.h"
#include "game/ui/TweenHandler.h"

namespace kt {

namespace {

void Collect(const Transform& t, std::vector<TweenHandler*>& out) {
    // An inactive object cuts off its whole subtree.
    if (!t.gameObject().activeSelf()) return;
    for (TweenHandler* h : t.gameObject().GetComponents<TweenHandler>())
        if (h->enabled()) out.push_back(h);
    for (const Transform* child : t.children())
        Collect(*child, out);
}

} // namespace

void TweenHandlerReplay::Start() {
    started_ = true;
    Replay();
}

// Shown again: the elements have taken their start poses as they were enabled, so they enter again
// once the frame has enabled them all.
void TweenHandlerReplay::OnEnable() {
    if (started_) Invoke("Replay", 0.0f);
}

std::vector<TweenHandler*> TweenHandlerReplay::Elements() const {
    std::vector<TweenHandler*> found;
    Collect(transform(), found);
    return found;
}

void TweenHandlerReplay::Replay() {
    const std::vector<TweenHandler*> elements = Elements();
    for (TweenHandler* h : elements) {
        GameObject& o = h->gameObject();
        // Switching off and on makes TweenHandler::OnEnable restore the start pose. All objects
        // are switched before the first Call_Anim, as switching a parent later would reset
        // children already entering.
        o.SetActive(false);
        o.SetActive(true);
    }
    for (TweenHandler* h : elements)
        h->Call_Anim();
    // Drops calls pending from the previous round, so a Replay called by hand restarts the timing;
    // it must precede the two Invokes. With exitAfter 2 and replayEvery 5, exits come at 2 s and 7
    // s.
    CancelInvoke();
    if (exitAfter > 0.0f) Invoke("Exit", exitAfter);
    if (replayEvery > 0.0f) Invoke("Replay", replayEvery);
}

void TweenHandlerReplay::Exit() {
    for (TweenHandler* h : Elements())
        h->Reverse_Anim();
}

KT_COMPONENT(TweenHandlerReplay) {
    t.Field("exitAfter", &TweenHandlerReplay::exitAfter);
    t.Field("replayEvery", &TweenHandlerReplay::replayEvery);
    t.Operation("Replay", &TweenHandlerReplay::Replay);
    t.Operation("Exit", &TweenHandlerReplay::Exit);
}

} // namespace kt
