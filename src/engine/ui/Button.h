// A push button: pointer down, up and click events, set in scene data or listened to in code.
//
// While interactable: a pointer going down on it raises `onPointerDown`; that pointer going up raises
// `onPointerUp` wherever it is, even if the button was hidden, disabled or made not interactable in
// between, then `onClick` if it came up over the live button too (so sliding off before letting go
// cancels the click, and the up still arrives to release a held touch control).
// Submit (UiSystem::Submit with the button selected) and `Click()` raise `onClick` alone. Several
// pointers may hold one button; each one's down and up are raised.
// `OnAnyClick` hears every button's click, after its own onClick: for what voices or counts clicks
// across the whole interface (the menu sounds).
#pragma once

#include "engine/scene/DataEvent.h"
#include "engine/ui/Selectable.h"

namespace kt {

class Button final : public Selectable {
public:
    DataEvent onClick;
    DataEvent onPointerDown;
    DataEvent onPointerUp;

    // Raises onClick when interactable, then OnAnyClick.
    void Click();

    static Event<Button&>& OnAnyClick();

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnPointerClick(const PointerEvent& e) override;
    void OnSubmit() override { Click(); }

private:
    bool releasedPressing_ = false; // the up just handled was of a pointer the button held
};

} // namespace kt
