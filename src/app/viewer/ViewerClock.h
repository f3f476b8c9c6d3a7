// How fast the replay viewer consumes a ride script's frames against real time.
//
// The script's frames keep their own dt (the ride stays the recorded one); the speed only changes how
// much real time each of them takes on screen: real seconds times the speed are owed to the script, and
// a frame runs once the time owed covers its dt. Paused, nothing is owed. The debt is bounded, so a
// slow frame of the window (or a stop in a debugger) never makes the viewer race to catch up.
#pragma once

#include <array>

namespace kt {

class ViewerClock {
public:
    static constexpr std::array<double, 4> kSpeeds{0.25, 0.5, 1.0, 2.0};
    // Game seconds owed at most: a few frames at 2x, enough for a 30 FPS window.
    static constexpr double kMaxOwedSeconds = 0.2;

    // Real time has passed.
    void Pass(double realSeconds);
    // Whether the next script frame, `dt` long, is due now; if it is, its time is paid.
    bool TakeFrame(double dt);
    // Forgets the time owed (after a seek, a restart, a pause).
    void Reset() { owed_ = 0.0; }

    bool paused() const { return paused_; }
    void SetPaused(bool paused);
    double speed() const { return speed_; }
    // One of kSpeeds; another value is taken as the nearest of them.
    void SetSpeed(double speed);
    // The next speed of kSpeeds, from the fastest back to the slowest.
    void NextSpeed();

private:
    double speed_ = 1.0;
    bool paused_ = false;
    double owed_ = 0.0;
};

} // namespace kt
