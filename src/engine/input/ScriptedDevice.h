// A device driven by a script of frames instead of hands: for tests, the headless runner and replays.
//
// Each frame of a script says which actions are held at its end, the raw values of axis actions, and the
// edges that the held sets of consecutive frames cannot show (an action pressed and released within the
// frame, or released and pressed again). The input layer applies the frame set last at the start of the
// next engine frame (InputSystem::BeginFrame), before the fixed steps, so edges are seen by frame updates
// and fixed steps exactly as a real device's are. Axis values given here are raw readings (after the dead
// zone); the layer smooths them with the action's own tuning over the frames' times, so a ride recorded
// with Player::CaptureFrame and played back frame by frame reads the same in every frame.
//
// A frame stays in force until another is set: its held actions stay held and its axes keep their values;
// its edges count once.
#pragma once

#include "engine/input/Devices.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kt {

struct FrameInput {
    // (Each member has an initialiser so that designated initialisers may leave any of them out.)
    std::vector<std::string> held{};                  // button actions held at the end of the frame
    std::map<std::string, float, std::less<>> axes{}; // raw values of axis actions, -1..1; absent: 0
    std::vector<std::string> pressedAndReleased{};    // went down and up again within the frame
    std::vector<std::string> releasedAndPressed{};    // went up and down again within the frame
    bool operator==(const FrameInput&) const = default;
};

class ScriptedDevice {
public:
    // Applied at the start of the next frame.
    void SetFrame(FrameInput frame) { next_ = std::move(frame); }
    // From the next frame on, nothing held and every axis at 0.
    void Clear() { next_ = FrameInput{}; }

    // What the script counts as when the layer tracks the last active controller (default: the keyboard).
    void SetController(ControllerType type, int id = 0) {
        controller_.type = type;
        controller_.id = id;
    }
    const Controller& controller() const { return controller_; }
    const FrameInput& current() const { return current_; }

private:
    friend class InputSystem;
    std::optional<FrameInput> next_;
    FrameInput current_;
    Controller controller_{ControllerType::Keyboard, 0, "Scripted"};
};

} // namespace kt
