// Plays the entrance or the exit of every animated element of a page at once.
//
// A page is one interface object; each of its animated elements carries a TweenHandler. The list of
// elements is collected once, when the page object is created, from the page and its descendants
// that are active at that moment: an element made active later is not in it. Entries whose element
// has been destroyed since are skipped. Each element's own delay staggers the effect.
//
// The elements are driven through their named operations "Call_Anim" and "Reverse_Anim" (the ones
// interface controls bind to in data), so the page needs nothing of the element's class but its
// registered name.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace kt {

class PageAnimHandler : public Component {
public:
    // The page's animated elements (TweenHandler components), in depth-first order; collected in
    // Awake, not read from data.
    std::vector<Ref<Component>> Tween_Objs;
    // Set when the page is enabled; nothing reads it.
    bool mb_FstTime = false;

    void Awake() override;
    void OnEnable() override;

    // Entrance of every element still alive.
    void Call_TweenIn();
    // Exit of every element still alive.
    void Call_TweenOut();

    // The registered component type of the page's elements.
    static constexpr const char* kElementType = "TweenHandler";

private:
    void CallEach(const char* operation);
};

} // namespace kt
