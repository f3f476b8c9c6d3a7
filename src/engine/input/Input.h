// The static front end of the input layer, for game code: the current engine's InputSystem.
//
//   if (Input::GetPlayer("Default").GetButtonDown("Drop In")) ...
//   const float steer = Input::GetPlayer(0).GetAxis("Steer");
//   if (Input::GetKeyDown(Key::T)) ...                      // developer keys, read directly
//   Input::GetCustomController(0).SetButton("A", touching); // the touch layout
//
// Unknown players give the empty player (see Player.h). The first call makes the service, which loads
// the action map.
#pragma once

#include "engine/core/Event.h"
#include "engine/input/CustomController.h"
#include "engine/input/Devices.h"
#include "engine/input/Player.h"
#include "engine/input/ScriptedDevice.h"

#include <string_view>

namespace kt {

class InputSystem;

class Input {
public:
    static InputSystem& system();

    static Player& GetPlayer(std::string_view name);
    static Player& GetPlayer(int id);

    static bool GetKey(Key key);
    static bool GetKeyDown(Key key);
    static bool GetKeyUp(Key key);

    static CustomController& GetCustomController(int id);
    static ScriptedDevice& GetScriptedDevice();

    static int GetJoystickCount();
    static Event<const Controller&>& OnControllerConnected();
    static Event<const Controller&>& OnControllerDisconnected();
};

} // namespace kt
