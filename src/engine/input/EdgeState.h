// The held level of one key or action and its press and release edges, counted two ways.
//
// A frame update asks "did it go down this frame"; a fixed step asks "did it go down since the last fixed
// step", because a frame may run no fixed step (slow motion) or several. So an edge seen during a frame's
// device reading is kept for the frame and also stays pending until the next fixed step takes it:
//
//   BeginFrame      frame flags cleared
//   Set / Tap       device changes in the order they happened (a press and release within one frame
//                   both count)
//   CommitFrame     the frame's edges join the pending ones
//   BeginFixedStep  the pending edges become the step's, and pending is cleared: the first step after an
//                   edge sees it, later steps do not
#pragma once

namespace kt {

struct EdgeState {
    bool held = false;
    bool heldAtFrameStart = false;
    bool pressedThisFrame = false;
    bool releasedThisFrame = false;
    bool pressedPending = false;
    bool releasedPending = false;
    bool pressedThisStep = false;
    bool releasedThisStep = false;

    void BeginFrame() {
        heldAtFrameStart = held;
        pressedThisFrame = releasedThisFrame = false;
    }
    void Set(bool down) {
        if (down && !held) pressedThisFrame = true;
        if (!down && held) releasedThisFrame = true;
        held = down;
    }
    // Went both ways within the frame without changing the level (pressed and released, or the reverse).
    void Tap() { pressedThisFrame = releasedThisFrame = true; }
    void CommitFrame() {
        pressedPending = pressedPending || pressedThisFrame;
        releasedPending = releasedPending || releasedThisFrame;
    }
    void BeginFixedStep() {
        pressedThisStep = pressedPending;
        releasedThisStep = releasedPending;
        pressedPending = releasedPending = false;
    }
    bool Pressed(bool inFixedStep) const { return inFixedStep ? pressedThisStep : pressedThisFrame; }
    bool Released(bool inFixedStep) const { return inFixedStep ? releasedThisStep : releasedThisFrame; }
};

} // namespace kt
