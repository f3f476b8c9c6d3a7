// The frame's systems: the parts of the platform (interface, input, physics, animation, tweens,
// effects, rendering, audio) that the frame loop calls at fixed points of each frame.
//
// `SystemOrder` is the one list of them in the order the loop calls them; a system names its place
// with `order()`, so the order never depends on which service a scene happened to ask for first.
// The loop itself (runtime/Engine.cpp, `Engine::Frame`) documents when each hook runs.
#pragma once

namespace kt {

// In calling order, for every hook. Where two systems share a hook the order shows:
//   Interface before Input (BeginFrame): a touch control that sets the custom controller in
//     response to a queued pointer event is seen by the actions of the same frame.
//   Animation before Tweens (Update): the order the rides of the trace corpus were recorded in, where
//     the rider's animator always woke before the first tween was made.
//   Effects before Render (Render): particles and trails are stepped before the renderer builds the
//     frame from them.
//   Physics before Render (EndFixedStep): the renderer records the poses the step left.
//   Audio last (EndFrame): it follows the frame's destruction and scene switches.
enum class SystemOrder {
    UserStats, // BeginFrame: replies of the user-statistics service, before anything reads the frame
    Interface,
    Input,
    Physics,
    Animation,
    Tweens,
    Effects,
    Render,
    Audio,
};

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual SystemOrder order() const = 0;
    virtual void BeginFrame() {}     // before the fixed steps: read devices
    virtual void BeginFixedStep() {} // before the fixed updates of a step
    virtual void EndFixedStep() {}   // after them: step the physics, deliver trigger notices
    virtual void Update() {}         // after the components' updates: tweens, animation poses
    virtual void Render() {}         // after the late updates
    virtual void EndFrame() {}       // after destruction and scene switches
};

} // namespace kt
