// A scripted ride for the headless runner and the window: frame times, settings to write first, and
// segments of frames with the actions held, the raw axes, the edges the held sets cannot show, editor
// fields to set, the keyboard keys held, and one interface step on the segment's first frame (a click
// on a control by its object path, a navigation step, a submit or a cancel).
//
//     {"dt": 0.02, "settings": {"Hardcore": 1}, "touch": false, "controller": true,
//      "segments": [{"ticks": 2},
//                   {"ticks": 1, "hold": ["Drop In"]},
//                   {"ticks": 40, "hold": ["Pump"], "axes": {"Steer": 1.0}, "dt": 0.0166,
//                    "pressed": ["Trick Up"], "released": [],
//                    "set": {"Rider/PlayerMainController.pumpMaxSpeed": 15}},
//                   {"ticks": 30, "click": "Canvas/Btn_MenuPlay"},
//                   {"ticks": 5, "navigate": "down"}, {"ticks": 5, "submit": true},
//                   {"ticks": 5, "cancel": true}, {"ticks": 3, "keys": ["P", "R"]},
//                   {"ticks": 1, "ui": [{"submit": true}, {"navigate": "down"}, {"navigate": "down"}]}]}
//
// A kept attempt (src/app/replay) carries one more object, "replay": the scene and build it was ridden
// in and the engine's clocks and random stream as they stood once its scene had loaded ("start"), which
// the ride restores after its own load, so that the attempt rides again as it went in the middle of a
// run. Keys of "replay" other than those read here are passed over.
//
// A segment's single interface fields act in the order click, navigate, submit, cancel; "ui" lists
// steps of any number and order, acted after those (a recording writes it for a frame whose steps do
// not fit the single fields).
#pragma once

#include "engine/core/Result.h"
#include "engine/core/Time.h"
#include "engine/input/Devices.h"
#include "engine/input/ScriptedDevice.h"
#include "engine/scene/JsonSource.h"
#include "engine/services/Random.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kt {

class ActionMap;

struct SimFieldSet {
    std::string objectPath; // "Rider" or "Park/Coping"
    std::string component;  // "PlayerMainController"
    std::string field;      // "pumpMaxSpeed"
    std::string pointer;    // where the value stands in the script
};

// One interface step of a "ui" list.
struct SimUiStep {
    enum class Kind { Click, Navigate, Submit, Cancel };
    Kind kind = Kind::Submit;
    std::string click;   // Click: the object path
    std::string pointer; // where the step stands in the script
    int dx = 0, dy = 0;  // Navigate
};

struct SimSegment {
    int ticks = 0;
    double dt = 0.02;
    std::vector<std::string> hold;
    std::map<std::string, float, std::less<>> axes;
    std::vector<std::string> pressed;
    std::vector<std::string> released;
    std::vector<SimFieldSet> set;
    // Keyboard keys held at the end of each frame of the segment (released where the next one has
    // them no more).
    std::vector<Key> keys;
    // The interface, on the segment's first frame: a click on the control at this root-relative
    // object path (empty: none; `clickPointer` is where it stands in the script), a navigation step
    // (0, 0: none), a submit, a cancel.
    std::string click;
    std::string clickPointer;
    int navigateX = 0, navigateY = 0;
    bool submit = false;
    bool cancel = false;
    std::vector<SimUiStep> ui; // after the single fields above, in order
};

// Where a kept attempt began: the clocks (all but inFixedTimeStep) and the random stream.
struct SimReplayStart {
    TimeState clocks;
    Random::State random{};
};

// The "replay" object of a kept attempt.
struct SimReplay {
    std::string scene;
    int rules = 0;
    std::string content; // 16 hex digits
    long long attempt = 0;
    bool completed = false;
    long long frames = 0;
    double seconds = 0.0;
    std::optional<SimReplayStart> start;
};

struct SimScript {
    JsonSource source;
    double dt = 0.02;
    Json settings = Json::object(); // key -> int, float or string
    // The devices the game believes it has: touch input (on-screen controls), and a game controller
    // as the script's device rather than the keyboard.
    bool touch = false;
    bool controller = false;
    std::vector<SimSegment> segments;
    std::optional<SimReplay> replay;

    // The input of one frame: `first` is the segment's first frame (where its edges apply), `previous`
    // the frame before it (whose held set shows edges already).
    static FrameInput FrameOf(const SimSegment& segment, bool first, const FrameInput& previous);
};

// Reads and checks a script: every action must be declared in `actions` with the right kind.
Result<SimScript> LoadSimScript(const std::string& path, const ActionMap& actions);
Result<SimScript> ParseSimScript(JsonSource source, const ActionMap& actions);

} // namespace kt
