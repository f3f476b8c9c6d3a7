// Pointer events as interface components receive them from the UiSystem.
//
// A pointer (the mouse, id 0, or one finger, its touch id) that goes down over a graphic with
// `raycastTarget` is routed to the first enabled PointerHandler on that graphic's object or its
// nearest ancestor that has one; that handler captures the pointer until it goes up: it gets the
// drags of that pointer while it is active and enabled, and its up, wherever the pointer is by then
// and even when the handler has been hidden or disabled in between (only a destroyed handler misses
// it), and a click when the pointer also comes up over it while it is live. Enter and exit follow what is
// under the pointer: the mouse's at every move, a finger's while it is down.
#pragma once

#include <glm/vec2.hpp>

namespace kt {

struct PointerEvent {
    int pointerId = 0;             // 0 the mouse, else a touch id
    glm::vec2 position{0.0f};      // screen pixels, top-left origin
    glm::vec2 pressPosition{0.0f}; // where it went down
    glm::vec2 delta{0.0f};         // since the previous event of this pointer
};

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerEnter(const PointerEvent&) {}
    virtual void OnPointerExit(const PointerEvent&) {}
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
};

} // namespace kt
