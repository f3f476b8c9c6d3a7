// A scripted ride for the headless runner: frame times, settings to write first, and segments of
// frames with the actions held, the raw axes, the edges the held sets cannot show, and editor fields
// to set.
//
//     {"dt": 0.02, "settings": {"Hardcore": 1},
//      "segments": [{"ticks": 2},
//                   {"ticks": 1, "hold": ["Drop In"]},
//                   {"ticks": 40, "hold": ["Pump"], "axes": {"Steer": 1.0}, "dt": 0.0166,
//                    "pressed": ["Trick Up"], "released": [],
//                    "set": {"Rider/PlayerMainController.pumpMaxSpeed": 15}}]}
#pragma once

#include "engine/core/Result.h"
#include "engine/input/ScriptedDevice.h"
#include "engine/scene/JsonSource.h"

#include <nlohmann/json.hpp>

#include <map>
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

struct SimSegment {
    int ticks = 0;
    double dt = 0.02;
    std::vector<std::string> hold;
    std::map<std::string, float, std::less<>> axes;
    std::vector<std::string> pressed;
    std::vector<std::string> released;
    std::vector<SimFieldSet> set;
};

struct SimScript {
    JsonSource source;
    double dt = 0.02;
    Json settings = Json::object(); // key -> int, float or string
    std::vector<SimSegment> segments;

    // The input of one frame: `first` is the segment's first frame (where its edges apply), `previous`
    // the frame before it (whose held set shows edges already).
    static FrameInput FrameOf(const SimSegment& segment, bool first, const FrameInput& previous);
};

// Reads and checks a script: every action must be declared in `actions` with the right kind.
Result<SimScript> LoadSimScript(const std::string& path, const ActionMap& actions);
Result<SimScript> ParseSimScript(JsonSource source, const ActionMap& actions);

} // namespace kt
