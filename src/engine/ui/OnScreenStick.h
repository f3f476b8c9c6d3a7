// An on-screen stick for touch play: drag a finger (or the mouse) from inside its rectangle and the
// offset from its centre becomes an axis value.
//
// The stick captures the pointer that went down inside it, one at a time; other fingers meanwhile
// reach other controls (two sticks can be held at once). The offset, in the stick's own frame and
// canvas units, is clamped to the circle of `movementRange`; `value()` is that offset over the
// range, so each axis runs -1..1 (x right, y up) and the length is at most 1. The handle, if set, is
// moved by the clamped offset (its anchoredPosition). When the pointer goes up both return to the
// centre. With `customControllerElement` set, the value is also written to that 2-D element of the
// input layer's custom controller `customControllerId` on every change (see Input.h), so the action
// map can bind the stick.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/PointerEvents.h"

#include <glm/vec2.hpp>

#include <string>

namespace kt {

class RectTransform;

class OnScreenStick final : public Component, public PointerHandler {
public:
    float movementRange = 50.0f; // canvas units
    Ref<RectTransform> handle;
    std::string customControllerElement;
    int customControllerId = 0;
    Event<glm::vec2> valueChanged;

    glm::vec2 value() const { return value_; }
    bool isHeld() const { return pointerId_ >= 0; }
    // The pointer holding the stick, -1 when none.
    int pointerId() const { return pointerId_; }

    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void Awake() override;
    void OnDisable() override;

private:
    void MoveTo(glm::vec2 screenPixels);
    void Apply(glm::vec2 offset);

    int pointerId_ = -1;
    glm::vec2 value_{0.0f};
};

} // namespace kt
