/*
 * Works out one state for a control from its pointers, the selection and its groups, and turns
 * that state into a tint. The pointer handlers keep two sets of pointer ids, those down on the
 * control and those over it, and currentState is derived anew from them at each call, so no stored
 * state can go stale. UpdateTint then fades towards the colour of that state. Enabling registers
 * the control with the UiSystem and disabling takes it out again; FindInDirection searches the
 * UiSystem's navigables for a neighbour.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace kt {

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && GroupStateOf(gameObject()).interactable;
}

bool Selectable::IsSelected() const {
    return EngineContext::Current().Service<UiSystem>().selected() == this;
}

bool Selectable::IsPressed() const {
    // The same pointer must be in both sets: with one finger held but slid off the control and
    // another merely over it, the control is highlighted, not pressed.
    for (int id : pressedBy_)
        if (hoveredBy_.contains(id)) return true;
    return false;
}

Selectable::State Selectable::currentState() const {
    // The order of the tests is the priority of the looks: a selected control under a pointer
    // shows the highlighted colour, and a disabled one shows neither.
    if (!IsInteractable()) return State::Disabled;
    if (IsPressed()) return State::Pressed;
    if (IsHighlighted()) return State::Highlighted;
    if (IsSelected()) return State::Selected;
    return State::Normal;
}

void Selectable::Select() { EngineContext::Current().Service<UiSystem>().SetSelected(this); }

Graphic* Selectable::graphic() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return gameObject().GetComponent<Graphic>();
}

RectTransform* Selectable::rectTransform() const { return gameObject().GetComponent<RectTransform>(); }

void Selectable::OnSelect() { onSelect.Invoke(); }

void Selectable::OnDeselect() { onDeselect.Invoke(); }

void Selectable::OnPointerEnter(const PointerEvent& e) {
    // Recorded even when not interactable, so a control that becomes interactable under a resting
    // pointer is highlighted without a new enter; only the event is held back.
    hoveredBy_.insert(e.pointerId);
    if (IsInteractable()) onPointerEnter.Invoke();
}

void Selectable::OnPointerDown(const PointerEvent& e) {
    // A press on a control that is not interactable is not recorded, so it does not turn into a
    // pressed look if the control becomes interactable while the pointer is still down.
    if (IsInteractable()) pressedBy_.insert(e.pointerId);
}

void Selectable::OnPointerUp(const PointerEvent& e) { pressedBy_.erase(e.pointerId); }

void Selectable::OnEnable() { EngineContext::Current().Service<UiSystem>().Register(this); }

void Selectable::OnDisable() {
    // The pointers pressing it stay on record: their ups still come here (see UiSystem::HandleUp), and
    // a button answers only the ups of pointers whose downs it took. Without hovering they show no
    // pressed look when it comes back.
    hoveredBy_.clear();
    EngineContext::Current().Service<UiSystem>().Unregister(this);
    // Leaving the look behind would show a disabled control stuck in its pressed tint when it returns.
    if (Graphic* g = graphic(); g && transition == Transition::ColorTint) g->SetTint(Color::White);
    // Makes the next UpdateTint jump to the colour of the state instead of fading from the old
    // tint.
    tintStarted_ = false;
}

void Selectable::UpdateTint(float realSeconds) {
    Graphic* g = graphic();
    if (!g || transition != Transition::ColorTint) return;
    Color target = normalColor;
    switch (currentState()) {
    case State::Normal: target = normalColor; break;
    case State::Highlighted: target = highlightedColor; break;
    case State::Pressed: target = pressedColor; break;
    case State::Selected: target = selectedColor; break;
    case State::Disabled: target = disabledColor; break;
    }
    // A multiplier below 1 counts as 1. With 2, a channel of 0.4 becomes 0.8 and one of 0.78 stops
    // at 1; alpha is scaled the same way.
    const float k = std::clamp(colorMultiplier, 1.0f, 5.0f);
    target = {std::min(target.r * k, 1.0f), std::min(target.g * k, 1.0f), std::min(target.b * k, 1.0f),
              std::min(target.a * k, 1.0f)};
    if (!tintStarted_) {
        // The first look is shown at once: nothing fades in when a page appears.
        tint_ = tintFrom_ = tintTo_ = target;
        tintTime_ = fadeDuration;
        tintStarted_ = true;
    } else if (!(target == tintTo_)) {
        // Starts from the tint on show, not from the old target, so a state that changes in the
        // middle of a fade causes no jump.
        tintFrom_ = tint_;
        tintTo_ = target;
        tintTime_ = 0.0f;
    }
    tintTime_ += realSeconds;
    // tintTime_ keeps growing after the fade ends, so this needs Lerp to hold the end colour for
    // fractions above 1. A duration of 0 takes the target directly and avoids the division.
    tint_ = fadeDuration > 0.0f ? Color::Lerp(tintFrom_, tintTo_, tintTime_ / fadeDuration) : tintTo_;
    g->SetTint(tint_);
}

Selectable* Selectable::FindInDirection(glm::vec2 direction, const Ref<Selectable>& explicitTarget) const {
    if (navigation == Navigation::None) return nullptr;
    if (navigation == Navigation::Explicit) {
        Selectable* s = explicitTarget.Get();
        // An explicit target that is unset or not interactable ends the step here, with no
        // fallback to the search below.
        return s && s->IsInteractable() ? s : nullptr;
    }
    const RectTransform* own = rectTransform();
    if (!own) return nullptr;
    // Screen pixels have y down; navigation's up is the screen's up.
    const glm::vec2 from = own->screenCenter();
    const glm::vec2 dir = glm::normalize(glm::vec2(direction.x, -direction.y));
    Selectable* best = nullptr;
    float bestScore = 0.0f;
    for (Selectable* candidate : EngineContext::Current().Service<UiSystem>().navigables()) {
        if (candidate == this || candidate->navigation == Navigation::None) continue;
        const RectTransform* rt = candidate->rectTransform();
        if (!rt) continue;
        const glm::vec2 v = rt->screenCenter() - from;
        const float ahead = glm::dot(dir, v);
        // Also drops a candidate whose centre coincides with this one, which keeps the division
        // below from being 0 / 0.
        if (ahead <= 0.0f) continue;
        // A control 100 pixels straight ahead scores 100 / 10000 = 0.01; one 50 ahead and 100 to
        // the side scores 50 / 12500 = 0.004 and loses. On a tie the earlier of the navigables
        // stays.
        const float score = ahead / glm::dot(v, v);
        if (score > bestScore) {
            bestScore = score;
            best = candidate;
        }
    }
    return best;
}

// The numbers repeat the order of the enumerators in the class, so a change of order there has to
// be matched here.
KT_ENUM(Selectable::Transition, {"None", 0}, {"ColorTint", 1})
KT_ENUM(Selectable::Navigation, {"Automatic", 0}, {"Explicit", 1}, {"None", 2})

KT_COMPONENT(Selectable) {
    t.Field("interactable", &Selectable::interactable);
    t.Field("transition", &Selectable::transition);
    t.Field("targetGraphic", &Selectable::targetGraphic);
    t.Field("normalColor", &Selectable::normalColor);
    t.Field("highlightedColor", &Selectable::highlightedColor);
    t.Field("pressedColor", &Selectable::pressedColor);
    t.Field("selectedColor", &Selectable::selectedColor);
    t.Field("disabledColor", &Selectable::disabledColor);
    t.Field("colorMultiplier", &Selectable::colorMultiplier);
    t.Field("fadeDuration", &Selectable::fadeDuration);
    t.Field("navigation", &Selectable::navigation);
    t.Field("selectOnUp", &Selectable::selectOnUp);
    t.Field("selectOnDown", &Selectable::selectOnDown);
    t.Field("selectOnLeft", &Selectable::selectOnLeft);
    t.Field("selectOnRight", &Selectable::selectOnRight);
    t.Field("onSelect", &Selectable::onSelect);
    t.Field("onDeselect", &Selectable::onDeselect);
    t.Field("onPointerEnter", &Selectable::onPointerEnter);
    t.Operation("Select", &Selectable::Select);
    t.Operation("SetInteractable", &Selectable::SetInteractable);
}

} // namespace kt
