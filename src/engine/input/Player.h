// A player of the game: the named actions as this player's controllers drive them.
//
// The game reads actions, never keys: `Input::GetPlayer("Default").GetButtonDown("Drop In")`. There is one
// player, "Default" (id 0), who owns every device: the keyboard, the mouse, every connected game
// controller, every custom controller and the scripted device. Asking for any other player gives the
// empty player (name "", id -1), on which every read is false or 0 and vibration does nothing; the
// unknown name or id is logged once.
//
// Reads follow the frame they are made in: inside a fixed step "down" and "up" mean since the previous
// fixed step, in a frame update they mean this frame (see EdgeState.h). Values change only at the start
// of a frame; reading them never changes them. An action name the map does not declare is logged once
// and reads false / 0.
#pragma once

#include "engine/input/Devices.h"
#include "engine/input/EdgeState.h"
#include "engine/input/ScriptedDevice.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kt {

class InputSystem;

// An action looked up once, for readers on a hot path: reads through it skip the lookup by name.
struct ActionId {
    int index = -1; // -1: unknown, reads false / 0
};

class Player {
public:
    const std::string& name() const { return name_; }
    int id() const { return id_; }
    bool isEmpty() const { return id_ < 0; }

    // Held now (an axis action: its raw value is not 0).
    bool GetButton(std::string_view action) const;
    // Went down / up this frame, or since the previous fixed step when read inside one.
    bool GetButtonDown(std::string_view action) const;
    bool GetButtonUp(std::string_view action) const;
    // The smoothed value of an axis action, -1..1 (a button action: 1 while held, else 0).
    float GetAxis(std::string_view action) const;
    // The bound value with the dead zone applied, unsmoothed.
    float GetAxisRaw(std::string_view action) const;

    // The same reads through a looked-up action; an unknown name is logged once, at the lookup.
    ActionId FindAction(std::string_view action) const;
    bool GetButton(ActionId action) const;
    bool GetButtonDown(ActionId action) const;
    bool GetButtonUp(ActionId action) const;
    float GetAxis(ActionId action) const;
    float GetAxisRaw(ActionId action) const;

    // The controller that was last used (a button went down, or an analog element
    // moved to kAnalogActivityThreshold, 0.3, or beyond), or none.
    std::optional<Controller> GetLastActiveController() const { return lastActive_; }

    // Runs motor 0 (low frequency) or 1 (high frequency) of every connected game controller at `level`
    // (0..1) for `seconds` of real time (0 or less: until set again). Pads without rumble ignore it.
    void SetVibration(int motorIndex, float level, float seconds);
    // The level a motor is set to now (0 once its time has run out).
    float GetVibration(int motorIndex) const;

    // This frame's reading as a scripted frame: played back through ScriptedDevice, frame by frame, it
    // reproduces every read of this player.
    FrameInput CaptureFrame() const;

private:
    friend class InputSystem;

    struct ActionState {
        EdgeState button;
        float raw = 0.0f;
        float smoothed = 0.0f;
    };
    struct Motor {
        float level = 0.0f;
        double until = 0.0; // real time at which it stops; < 0: never
    };

    Player(InputSystem& system, std::string name, int id)
        : system_(&system), name_(std::move(name)), id_(id) {}
    // The state of a declared action; nullptr (and an error logged once) for an unknown one.
    const ActionState* State(std::string_view action) const { return State(FindAction(action)); }
    const ActionState* State(ActionId action) const;

    InputSystem* system_;
    std::string name_;
    int id_;
    std::vector<ActionState> actions_; // by ActionMap index; empty for the empty player
    std::optional<Controller> lastActive_;
    std::array<Motor, 2> motors_{};
};

} // namespace kt
