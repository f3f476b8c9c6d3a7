// The engine's clocks, read by every component.
//
// Frame time is real time clamped to `maximumDeltaTime` (0.1 s), and game time is that times the
// time scale. Fixed steps of `fixedDeltaTime` (0.02 s) are cut from an accumulator of game time, so a
// time scale of 0.1 runs one fixed step every ten frames of 0.02 s. Inside a fixed step `deltaTime()`
// is the fixed step, `time()` the fixed-step clock, and `unscaledDeltaTime()` the real time that step
// stands for (the step divided by the time scale). All clocks are doubles; only the frame loop's
// caller reads a wall clock, the simulation never does.
#pragma once

namespace kt {

struct TimeState {
    double timeScale = 1.0;
    double fixedDeltaTime = 0.02;
    double maximumDeltaTime = 0.1;

    double deltaTime = 0.0;            // this frame, scaled
    double unscaledDeltaTime = 0.0;    // this frame, real (clamped)
    double time = 0.0;                 // game time at the start of this frame
    double unscaledTime = 0.0;         // sum of clamped real frame times
    double realtimeSinceStartup = 0.0; // sum of real frame times, unclamped
    double fixedTime = 0.0;            // game time of the last fixed step
    double accumulator = 0.0;          // game time not yet consumed by fixed steps
    long long frameCount = 0;          // frames begun so far (the first frame is 1)
    long long fixedStepCount = 0;
    bool inFixedTimeStep = false;
};

class Time {
public:
    static double deltaTime();
    static double unscaledDeltaTime();
    static double fixedDeltaTime();
    static double time();
    static double unscaledTime();
    static double realtimeSinceStartup();
    static double fixedTime();
    static double timeScale();
    static double maximumDeltaTime();
    static long long frameCount();
    static bool inFixedTimeStep();
    // The frame's game time even inside a fixed step (the clock of delayed work).
    static double frameTime();

    static void SetTimeScale(double scale); // negative values are taken as 0
    static void SetFixedDeltaTime(double step);

    static TimeState& state(); // the current engine's
};

} // namespace kt
