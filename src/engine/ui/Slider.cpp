/*
 * Turns pointer positions and navigation steps into a value within the limits, and shows that
 * value by moving the anchors of the fill and the handle. Input goes through Set, which constrains
 * the value, updates the visuals and then raises the events if the value changed. Refresh, Awake
 * and OnValidate do the same correction on the field itself, but silently.
 */
#include "engine/ui/Slider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace kt {

float Slider::Constrain(float v) const {
    // The limits may be given in either order, while std::clamp needs the lower one first.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

float Slider::normalizedValue() const {
    // Equal limits would divide by zero. Limits in falling order work: from 10 to 0, a value of
    // 2.5 gives -7.5 / -10 = 0.75.
    if (maxValue == minValue) return 0.0f;
    return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) {
    SetValue(minValue + (maxValue - minValue) * std::clamp(t, 0.0f, 1.0f));
}
void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
    v = Constrain(v);
    // Compared after constraining, so dragging on past the end of the track raises nothing.
    const bool changed = v != value;
    value = v;
    // Done before the events, so listeners find the fill and handle already at the new value.
    UpdateVisuals();
    if (!changed || !notify) return;
    // Calls set in data to an operation taking a float get the value itself.
    for (DataEvent::Call& call : onValueChanged.calls()) {
        // A call whose target or operation cannot be found keeps its argument as it is.
        const Component* target = call.target.Get();
        const TypeInfo* type = target ? target->typeInfo() : nullptr;
        const OperationInfo* op = type ? type->FindOperation(call.operation) : nullptr;
        if (op && op->arg == ArgKind::Float) call.arg = value;
    }
    onValueChanged.Invoke();
    valueChanged.Invoke(value);
}

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    const int axis = horizontal() ? 0 : 1;
    // Measured from the left or bottom edge. At t = 0.25, TopToBottom gives 0.75: the handle sits
    // there and the fill spans 0.75 to 1. The anchors across the axis are not touched.
    const float shown = reversed() ? 1.0f - t : t;
    if (RectTransform* fill = fillRect.Get()) {
        fill->anchorMin[axis] = reversed() ? shown : 0.0f;
        fill->anchorMax[axis] = reversed() ? 1.0f : shown;
    }
    if (RectTransform* h = handleRect.Get()) h->anchorMin[axis] = h->anchorMax[axis] = shown;
}

RectTransform* Slider::track() const {
    for (const Ref<RectTransform>* part : {&handleRect, &fillRect})
        if (const RectTransform* rt = part->Get())
            if (Transform* parent = rt->transform().parent())
                if (auto* area = parent->gameObject().GetComponent<RectTransform>()) return area;
    return rectTransform();
}

std::optional<float> Slider::NormalizedAt(glm::vec2 screenPixels) const {
    const RectTransform* area = track();
    if (!area) return std::nullopt;
    const auto local = area->ScreenToLocal(screenPixels);
    const int axis = horizontal() ? 0 : 1;
    const UiRect& r = area->rect();
    if (!local || r.size[axis] <= 0.0f) return std::nullopt;
    // Not clamped: a point beyond the track gives less than 0 or more than 1, and
    // SetNormalizedValue does the limiting. On a track from -100 with size 200, a local 50 gives
    // 0.75, or 0.25 when reversed.
    const float t = ((*local)[axis] - r.min[axis]) / r.size[axis];
    return reversed() ? 1.0f - t : t;
}

void Slider::OnPointerDown(const PointerEvent& e) {
    Selectable::OnPointerDown(e);
    // The base class records the pointer only if the control is interactable, so a missing id
    // means the press was refused.
    if (!pressedBy().contains(e.pointerId)) return;
    // Cleared first, so a press on the bare track does not inherit the offset of an earlier handle
    // drag.
    dragOffset_ = 0.0f;
    const RectTransform* h = handleRect.Get();
    if (h && h->ContainsScreenPoint(e.position)) {
        const auto at = NormalizedAt(e.position), centre = NormalizedAt(h->screenCenter());
        // With the centre at 0.5 and the press at 0.53 the offset is 0.03, so dragging to 0.73
        // sets 0.70. The press itself leaves the value alone.
        if (at && centre) dragOffset_ = *at - *centre;
        return;
    }
    if (const auto at = NormalizedAt(e.position)) SetNormalizedValue(*at);
}

void Slider::OnDrag(const PointerEvent& e) {
    // The control may be switched off during a drag while the pointer is still recorded, hence the
    // second test.
    if (!pressedBy().contains(e.pointerId) || !IsInteractable()) return;
    if (const auto at = NormalizedAt(e.position)) SetNormalizedValue(*at - dragOffset_);
}

bool Slider::OnMove(int dx, int dy) {
    if (!IsInteractable()) return false;
    const int along = horizontal() ? dx : dy;
    if (along == 0) return false;
    const float step = wholeNumbers ? 1.0f : (maxValue - minValue) * 0.1f;
    // When reversed the sign flips, so the handle moves the way that was pressed: RightToLeft over
    // 0 to 1, a step right lowers the value by 0.1.
    SetValue(value + static_cast<float>(reversed() ? -along : along) * step);
    // Also true when the value is already at its limit, so the selection does not slip away along
    // the slider's own axis.
    return true;
}

void Slider::Refresh() {
    // The corrected value replaces the field, so a later SetValue with the same number counts as
    // no change and raises no event.
    value = Constrain(value);
    UpdateVisuals();
}

void Slider::Awake() {
    value = Constrain(value);
    UpdateVisuals();
}

void Slider::OnValidate() {
    // Limits may have moved past the value: with 0 to 5, a value of 8 becomes 5.
    value = Constrain(value);
    UpdateVisuals();
}

KT_ENUM(Slider::Direction, {"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3})

KT_COMPONENT(Slider) {
    t.Base<Selectable>();
    t.Field("value", &Slider::value);
    t.Field("minValue", &Slider::minValue);
    t.Field("maxValue", &Slider::maxValue);
    t.Field("wholeNumbers", &Slider::wholeNumbers);
    t.Field("direction", &Slider::direction);
    t.Field("fillRect", &Slider::fillRect);
    t.Field("handleRect", &Slider::handleRect);
    t.Field("onValueChanged", &Slider::onValueChanged);
    // It takes a float, so another slider's onValueChanged can call it and pass on its new value.
    t.Operation("SetValue", &Slider::SetValue);
    t.Operation("SetValueWithoutNotify", &Slider::SetValueWithoutNotify);
}

} // namespace kt
