// The SDL back end of the input layer (private to src/engine/input): keys, mouse buttons and game
// controllers read from SDL and fed to the InputSystem as device changes.
//
// It shares SDL's event queue with the window: an event watch copies the input events as SDL queues them
// (whoever later drains the queue), and Poll, at the start of each frame, pumps SDL and hands them over in
// order. Keyboard and mouse events stay in the queue for the window code; joystick and game-controller
// events are this layer's alone and are flushed, so they cannot fill the queue. Game controllers are
// opened as SDL reports them and named by SDL's instance id; rumble goes to SDL_GameControllerRumble
// (motor 0 the low-frequency motor, 1 the high-frequency one) and is ignored where a pad has none.
#pragma once

#include "engine/core/Result.h"

#include <memory>

namespace kt {

class InputSystem;

class SdlDevices {
public:
    // `pumpEvents` false: the window pumps SDL's events each frame before the input layer reads them
    // (InputSystem::StartSdlDevices), so Poll only takes what was queued.
    static Result<std::unique_ptr<SdlDevices>> Start(InputSystem& input, bool pumpEvents = true);
    ~SdlDevices();
    SdlDevices(const SdlDevices&) = delete;
    SdlDevices& operator=(const SdlDevices&) = delete;

    // Pumps SDL (unless the window does) and feeds every input event since the last call to the
    // InputSystem.
    void Poll();
    // Sets both motors of a pad; `seconds` <= 0 runs until set again.
    void Rumble(int padId, float low, float high, double seconds);

    struct State;

private:
    explicit SdlDevices(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace kt
