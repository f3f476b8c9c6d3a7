/*
 * Turns a captured pointer's position into a clamped offset from the rectangle's centre, then into
 * a handle position and an axis value. Presses and drags go through MoveTo, while release and
 * disabling apply a zero offset directly. Both routes end in Apply, the one place where the value
 * changes and is published.
 */
#include "engine/ui/OnScreenStick.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/RectTransform.h"

#include <glm/geometric.hpp>

namespace kt {

void OnScreenStick::Awake() {
    // The input layer must exist before pointer events arrive: they are handled while the engine walks
    // its systems, and a service made then would join that list mid-walk.
    Input::system();
}

void OnScreenStick::OnPointerDown(const PointerEvent& e) {
    if (pointerId_ >= 0) return; // held by another finger: this one stays out
    pointerId_ = e.pointerId;
    MoveTo(e.position);
}

void OnScreenStick::OnDrag(const PointerEvent& e) {
    if (e.pointerId == pointerId_) MoveTo(e.position);
}

void OnScreenStick::OnPointerUp(const PointerEvent& e) {
    if (e.pointerId != pointerId_) return;
    pointerId_ = -1;
    Apply({0.0f, 0.0f});
}

void OnScreenStick::OnDisable() {
    // Forgetting the pointer frees the stick for a new press, and later drags of the old one no
    // longer match.
    pointerId_ = -1;
    Apply({0.0f, 0.0f});
}

void OnScreenStick::MoveTo(glm::vec2 screenPixels) {
    const RectTransform* rt = gameObject().GetComponent<RectTransform>();
    const auto local = rt ? rt->ScreenToLocal(screenPixels) : std::nullopt;
    if (!local) return;
    glm::vec2 offset = *local - rt->rect().center();
    const float range = movementRange > 0.0f ? movementRange : 0.0f;
    const float length = glm::length(offset);
    // Keeps the direction and shortens the length: with range 50, (60, 80) of length 100 becomes
    // (30, 40), a value of (0.6, 0.8). A range of zero or less pins the offset to the centre.
    if (length > range) offset = length > 0.0f ? offset * (range / length) : glm::vec2(0.0f);
    Apply(offset);
}

void OnScreenStick::Apply(glm::vec2 offset) {
    const glm::vec2 v = movementRange > 0.0f ? offset / movementRange : glm::vec2(0.0f);
    // The handle is placed before the equality test, so it is put back even when the value stays
    // the same.
    if (RectTransform* h = handle.Get()) h->anchoredPosition = offset;
    if (v == value_) return;
    // Stored before publishing, so a listener that reads value() sees the new one.
    value_ = v;
    if (!customControllerElement.empty())
        Input::GetCustomController(customControllerId).SetAxis2D(customControllerElement, v);
    valueChanged.Invoke(v);
}

KT_COMPONENT(OnScreenStick) {
    t.Field("movementRange", &OnScreenStick::movementRange);
    t.Field("handle", &OnScreenStick::handle);
    t.Field("customControllerElement", &OnScreenStick::customControllerElement);
    t.Field("customControllerId", &OnScreenStick::customControllerId);
}

} // namespace kt
