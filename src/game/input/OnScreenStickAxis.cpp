/*
 * Passes one component of a stick's value on to a named controller axis. Both sources of a value,
 * the stick's event and disabling, go through Write, which remembers it so that OnDisable can tell
 * whether the axis needs recentring.
 */
#include "game/input/OnScreenStickAxis.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/OnScreenStick.h"

namespace kt {

void OnScreenStickAxis::Awake() {
    if (!stick) stick = Ref<OnScreenStick>(gameObject().GetComponent<OnScreenStick>());
    if (OnScreenStick* s = stick.Get()) s->valueChanged.AddListener(this, &OnScreenStickAxis::OnStickChanged);
}

void OnScreenStickAxis::OnDisable() {
    if (written_ != 0.0f) Write(0.0f);
}

void OnScreenStickAxis::OnStickChanged(glm::vec2 value) {
    // The subscription made in Awake outlasts a disable; without this test a moving stick would
    // deflect the axis again after OnDisable had zeroed it.
    if (!isActiveAndEnabled()) return;
    Write(axis == StickAxis::X ? value.x : value.y);
}

void OnScreenStickAxis::Write(float value) {
    written_ = value;
    if (!customControllerElement.empty())
        Input::GetCustomController(customControllerId).SetAxis(customControllerElement, value);
}

KT_ENUM(OnScreenStickAxis::StickAxis, {"X", 0}, {"Y", 1})

KT_COMPONENT(OnScreenStickAxis) {
    t.Field("stick", &OnScreenStickAxis::stick);
    t.Field("axis", &OnScreenStickAxis::axis);
    t.Field("customControllerElement", &OnScreenStickAxis::customControllerElement);
    t.Field("customControllerId", &OnScreenStickAxis::customControllerId);
}

} // namespace kt
