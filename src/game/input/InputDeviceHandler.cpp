#include "game/input/InputDeviceHandler.h"

#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/Reflect.h"

namespace kt {

Event<>& InputDeviceHandler::OnInputDeviceChange() {
    static Event<> event;
    return event;
}

void InputDeviceHandler::Awake() {
    // Make the input layer now, not from OnEnable in the middle of a frame's walk over the systems.
    Input::system();
}

void InputDeviceHandler::OnEnable() {
    CheckForControllers();
    connectedListener_ = Input::OnControllerConnected().AddListener(
        this, [this](const Controller& pad) { CheckForControllers(pad); });
    disconnectedListener_ = Input::OnControllerDisconnected().AddListener(
        this, [this](const Controller& pad) { CheckForControllers(pad); });
}

void InputDeviceHandler::OnDisable() {
    Input::OnControllerConnected().RemoveListener(connectedListener_);
    Input::OnControllerDisconnected().RemoveListener(disconnectedListener_);
    connectedListener_ = disconnectedListener_ = 0;
}

void InputDeviceHandler::Start() { input = &Input::GetPlayer("Default"); }

void InputDeviceHandler::Update() { CheckForInputDeviceChange(); }

void InputDeviceHandler::CheckForControllers() {
    ControllerConnected = Input::GetJoystickCount() > 0;
    OnInputDeviceChange().Invoke();
}

void InputDeviceHandler::CheckForControllers(const Controller&) { CheckForControllers(); }

namespace {
// The layer keeps reporting a pad as last used after it is unplugged; the disconnect has just set the
// flag from the pads that remain, and that pad must not set it back.
bool IsConnected(const Controller& pad) {
    for (const Controller& c : Input::system().joysticks())
        if (c.id == pad.id) return true;
    return false;
}
} // namespace

void InputDeviceHandler::CheckForInputDeviceChange() {
    if (!input) return;
    lastActive = input->GetLastActiveController();
    if (!lastActive) return;
    if (!ControllerConnected && lastActive->type == ControllerType::Joystick && IsConnected(*lastActive)) {
        ControllerConnected = true;
        OnInputDeviceChange().Invoke();
    } else if (ControllerConnected && lastActive->type == ControllerType::Keyboard) {
        ControllerConnected = false;
        OnInputDeviceChange().Invoke();
    }
    // The mouse, the touch controller, or a flag that already matches: nothing changes.
}

KT_COMPONENT(InputDeviceHandler) {
    t.Operation("CheckForControllers",
                static_cast<void (InputDeviceHandler::*)()>(&InputDeviceHandler::CheckForControllers));
    t.Operation("CheckForInputDeviceChange", &InputDeviceHandler::CheckForInputDeviceChange);
}

} // namespace kt
