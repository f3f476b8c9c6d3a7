/*
 * Reads and changes the current engine's TimeState, looked up anew on each call. While
 * inFixedTimeStep is set, deltaTime, unscaledDeltaTime and time answer from the fixed-step values;
 * the other readers return their stored field either way.
 */
#include "engine/core/Time.h"

#include "engine/core/EngineContext.h"

#include <algorithm>

namespace kt {

TimeState& Time::state() { return EngineContext::Current().time(); }

double Time::deltaTime() {
    const TimeState& t = state();
    return t.inFixedTimeStep ? t.fixedDeltaTime : t.deltaTime;
}

double Time::unscaledDeltaTime() {
    const TimeState& t = state();
    // A step of 0.02 at time scale 0.5 stands for 0.04 real seconds; a scale of 0 yields 0 rather
    // than a division by zero.
    if (t.inFixedTimeStep) return t.timeScale > 0.0 ? t.fixedDeltaTime / t.timeScale : 0.0;
    return t.unscaledDeltaTime;
}

double Time::fixedDeltaTime() { return state().fixedDeltaTime; }

double Time::time() {
    const TimeState& t = state();
    return t.inFixedTimeStep ? t.fixedTime : t.time;
}

double Time::unscaledTime() { return state().unscaledTime; }
double Time::realtimeSinceStartup() { return state().realtimeSinceStartup; }
double Time::fixedTime() { return state().fixedTime; }
double Time::timeScale() { return state().timeScale; }
double Time::maximumDeltaTime() { return state().maximumDeltaTime; }
long long Time::frameCount() { return state().frameCount; }
bool Time::inFixedTimeStep() { return state().inFixedTimeStep; }
double Time::frameTime() { return state().time; }

void Time::SetTimeScale(double scale) { state().timeScale = std::max(0.0, scale); }

void Time::SetFixedDeltaTime(double step) {
    // A zero or negative step is ignored and the previous one stays.
    if (step > 0.0) state().fixedDeltaTime = step;
}

} // namespace kt
