/*
 * Switches one object's active flag for calls made from data; each operation asks Target which
 * object that is and does nothing when the answer is null.
 */
#include "engine/scene/ActiveToggle.h"

#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"

namespace kt {

GameObject* ActiveToggle::Target() const {
    // Testing the id, not the pointer, separates "never set" from "destroyed".
    if (!target.id().IsEmpty()) return target.Get(); // a destroyed target is nothing to act on
    return &gameObject();
}

void ActiveToggle::Set(bool active) {
    if (GameObject* object = Target()) object->SetActive(active);
}

void ActiveToggle::Toggle() {
    if (GameObject* object = Target()) object->SetActive(!object->activeSelf());
}

KT_COMPONENT(ActiveToggle) {
    t.Field("target", &ActiveToggle::target);
    t.Operation("Show", &ActiveToggle::Show);
    t.Operation("Hide", &ActiveToggle::Hide);
    t.Operation("Toggle", &ActiveToggle::Toggle);
}

} // namespace kt
