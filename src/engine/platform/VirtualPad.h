// A game controller that exists only inside this process: SDL's virtual joystick, attached as a game
// controller with the standard layout (buttons and axes in PadButton / PadAxis order).
//
// For tests of the windowed game: setting a button or an axis here reaches the input layer exactly as a
// real pad's would, through SDL's events, at the next pump of SDL (the next frame's device read). Needs
// SDL's game-controller subsystem running (InputSystem::StartSdlDevices).
#pragma once

#include "engine/core/Result.h"
#include "engine/input/Devices.h"

#include <memory>

namespace kt {

class VirtualPad {
public:
    static Result<std::unique_ptr<VirtualPad>> Attach();
    ~VirtualPad(); // detaches: the input layer sees the pad disconnect
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    void SetButton(PadButton button, bool down);
    // Sticks -1..1, triggers 0..1.
    void SetAxis(PadAxis axis, float value);

private:
    VirtualPad() = default;
    int deviceIndex_ = -1;
    void* joystick_ = nullptr; // SDL_Joystick, kept out of this header
};

} // namespace kt
