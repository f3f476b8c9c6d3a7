/*
 * Keeps two objects in opposite active states from one process-wide flag. Start applies the flag
 * directly and then subscribes the same method, so the first display and every later change take
 * one path.
 */
#include "game/input/InputDeviceSensitiveObject.h"

#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"
#include "game/input/InputDeviceHandler.h"

namespace kt {

void InputDeviceSensitiveObject::Start() {
    UpdateObjects();
    // The event reports only evaluations raised after this point, so the direct call above covers
    // a flag that was settled earlier.
    InputDeviceHandler::OnInputDeviceChange().AddListener(this, &InputDeviceSensitiveObject::UpdateObjects);
}

void InputDeviceSensitiveObject::UpdateObjects() {
    const bool pad = InputDeviceHandler::ControllerConnected;
    if (GameObject* keyboard = keyboardObj.Get()) keyboard->SetActive(!pad);
    if (GameObject* controller = controllerObj.Get()) controller->SetActive(pad);
}

KT_COMPONENT(InputDeviceSensitiveObject) {
    t.Field("controllerObj", &InputDeviceSensitiveObject::controllerObj);
    t.Field("keyboardObj", &InputDeviceSensitiveObject::keyboardObj);
    t.Operation("UpdateObjects", &InputDeviceSensitiveObject::UpdateObjects);
}

} // namespace kt
