// The real devices of someone watching, read apart from the input layer: the replay viewer's keys, pad
// buttons and sticks, and the mouse wheel, while the ride itself hears only its script.
//
// The input layer's SDL back end would hand every key and button to the ride's actions; this reader
// gives them to no player. It reads SDL's current state once per frame (Poll, after the window has
// pumped SDL's events): keys and pad buttons as held and as pressed since the previous poll (an event
// watch sees the presses as SDL queues them, so a tap between two polls counts), the axes of the first game
// controller (sticks -1..1 with a dead zone, triggers 0..1), and the mouse wheel's clicks since the previous
// poll (an event watch counts them as SDL queues them). Game controllers are opened as they are connected.
// Main thread only, with a window open.
#pragma once

#include "engine/input/Devices.h"

#include <memory>

namespace kt {

class WatchDevices {
public:
    WatchDevices();
    ~WatchDevices();
    WatchDevices(const WatchDevices&) = delete;
    WatchDevices& operator=(const WatchDevices&) = delete;

    void Poll();
    bool KeyHeld(Key key) const;
    bool KeyPressed(Key key) const;
    bool PadPressed(PadButton button) const;
    float PadAxis(PadAxis axis) const;
    // Wheel clicks since the previous poll: positive away from the user.
    float wheel() const { return wheel_; }

    struct State;

private:
    std::unique_ptr<State> state_;
    float wheel_ = 0.0f;
};

} // namespace kt
