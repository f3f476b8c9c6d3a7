/*
 * Turns pointer events into the button's own events. The up records whether this button held that
 * pointer, and the click that follows acts on the record; Click() is the common route to onClick
 * and OnAnyClick.
 */
#include "engine/ui/Button.h"

#include "engine/scene/Reflect.h"

namespace kt {

void Button::Click() {
    if (!IsInteractable()) return;
    onClick.Invoke();
    OnAnyClick().Invoke(*this);
}

// One event shared by all buttons, made on the first call.
Event<Button&>& Button::OnAnyClick() {
    static Event<Button&> clicked;
    return clicked;
}

void Button::OnPointerDown(const PointerEvent& e) {
    Selectable::OnPointerDown(e);
    if (pressedBy().contains(e.pointerId)) onPointerDown.Invoke();
}

void Button::OnPointerUp(const PointerEvent& e) {
    // Only a pointer whose down the button took gets an up (and then perhaps a click).
    releasedPressing_ = pressedBy().contains(e.pointerId);
    // The hold is read before the base class handles the up, so it is the state from before the
    // release.
    Selectable::OnPointerUp(e);
    if (releasedPressing_) onPointerUp.Invoke();
}

void Button::OnPointerClick(const PointerEvent&) {
    if (releasedPressing_) Click();
    // Used up here, so another click without a new up raises nothing.
    releasedPressing_ = false;
}

KT_COMPONENT(Button) {
    t.Base<Selectable>();
    t.Field("onClick", &Button::onClick);
    t.Field("onPointerDown", &Button::onPointerDown);
    t.Field("onPointerUp", &Button::onPointerUp);
    t.Operation("Click", &Button::Click);
}

} // namespace kt
