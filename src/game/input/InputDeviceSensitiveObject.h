// A hint with a keyboard and a game-controller variant: shows the one that matches the device in use.
//
// Before its first frame it shows the variant for InputDeviceHandler::ControllerConnected and then
// follows every OnInputDeviceChange for as long as it exists (a destroyed component hears nothing).
// Either variant may be left empty; an empty one is skipped.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace kt {

class GameObject;

class InputDeviceSensitiveObject : public Component {
public:
    Ref<GameObject> controllerObj; // shown while a game controller is in use
    Ref<GameObject> keyboardObj;   // shown otherwise

    // Shows the variant for the current flag and hides the other.
    void UpdateObjects();

    void Start() override;
};

} // namespace kt
