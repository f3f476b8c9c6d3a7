// The platform's lifetime in the windowed game: SDL as a whole is shut down when this goes.
//
// The window, the input layer's devices and a virtual pad each start and stop the SDL subsystems they
// use; what SDL keeps beyond those (its event queue, hints, threads) goes here, last. Make it before any
// of them, so that it is destroyed after them. Main thread only.
#pragma once

namespace kt {

class PlatformSession {
public:
    PlatformSession() = default;
    ~PlatformSession();
    PlatformSession(const PlatformSession&) = delete;
    PlatformSession& operator=(const PlatformSession&) = delete;
};

} // namespace kt
