// A test's pad: presses buttons and moves axes of an in-process virtual game controller at given frames
// (`kickturn --virtual-pad-script FILE`, a hidden flag for end-to-end tests).
//
//     {"events": [{"frame": 30, "button": "a", "down": true},
//                 {"frame": 34, "button": "a", "down": false},
//                 {"frame": 50, "axis": "leftx", "value": -0.8}]}
//
// Frames are numbered from 0, as in the trace; an event is set before its frame runs, so that frame's
// device read sees it. Button and axis names are the action map's (Devices.h).
#pragma once

#include "engine/core/Result.h"
#include "engine/input/Devices.h"

#include <string>
#include <vector>

namespace kt {

class JsonSource;
class VirtualPad;

struct PadEvent {
    long long frame = 0;
    bool isAxis = false;
    PadButton button = PadButton::A;
    PadAxis axis = PadAxis::LeftX;
    bool down = false;
    float value = 0.0f;
};

class PadScript {
public:
    static Result<PadScript> Load(const std::string& path);
    static Result<PadScript> Parse(const JsonSource& source);
    // Applies the events of `frame` (frames must be asked for in increasing order).
    void Apply(long long frame, VirtualPad& pad);

    std::vector<PadEvent> events; // sorted by frame, stable

private:
    size_t next_ = 0;
};

} // namespace kt
