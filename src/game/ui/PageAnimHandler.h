// Plays the entrance or the exit of every animated element of a page at once.
//
// A page is one interface object; each of its animated elements carries a TweenHandler. The list of
// elements is collected once, when the page object is created, from the page and its descendants
// that are active at that moment: an element made active later is not in it. Entries whose element
// has been destroyed since are skipped. Each element's own delay staggers the effect.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace kt {

class TweenHandler;

class PageAnimHandler : public Component {
public:
    // The page's animated elements, in depth-first order; collected in Awake, not read from data.
    std::vector<Ref<TweenHandler>> Tween_Objs;
    // Set when the page is enabled; nothing reads it.
    bool mb_FstTime = false;

    void Awake() override;
    void OnEnable() override;

    // Entrance of every element still alive.
    void Call_TweenIn();
    // Exit of every element still alive.
    void Call_TweenOut();
};

} // namespace kt
