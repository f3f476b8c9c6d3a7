/*
 * Forwards static calls to the InputSystem held by the current EngineContext. The service is
 * looked up again on each call and no result is kept here, so a later call follows whichever
 * context is then current. The players, controllers and events handed back are references to the
 * service's own objects.
 */
#include "engine/input/Input.h"

#include "engine/input/InputSystem.h"

namespace kt {

InputSystem& Input::system() { return EngineContext::Current().Service<InputSystem>(); }

Player& Input::GetPlayer(std::string_view name) { return system().GetPlayer(name); }
Player& Input::GetPlayer(int id) { return system().GetPlayer(id); }

bool Input::GetKey(Key key) { return system().GetKey(key); }
bool Input::GetKeyDown(Key key) { return system().GetKeyDown(key); }
bool Input::GetKeyUp(Key key) { return system().GetKeyUp(key); }

CustomController& Input::GetCustomController(int id) { return system().GetCustomController(id); }
ScriptedDevice& Input::GetScriptedDevice() { return system().scriptedDevice(); }

int Input::GetJoystickCount() { return system().joystickCount(); }
Event<const Controller&>& Input::OnControllerConnected() { return system().OnControllerConnected; }
Event<const Controller&>& Input::OnControllerDisconnected() { return system().OnControllerDisconnected; }

} // namespace kt
