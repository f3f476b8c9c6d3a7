// Plays a ride script into the running engine, one frame at a time: the headless runner and the
// windowed game (`kickturn --input`) both drive their frames through it, so one script is one ride,
// frame for frame, wherever it plays.
//
// Before the scene loads, WriteSettings puts the script's settings into the store and SetDevices says
// which devices the game has (touch input; a game controller as the script's device). Then, before each
// engine frame, Next applies the frame's segment's field sets (at the segment's first frame), sets the
// scripted device's frame, presses and releases keyboard keys so that the segment's keys are held, queues
// the segment's interface steps (at its first frame: the single ones, then its "ui" list) and gives
// the frame time to pass to Engine::Frame. Segments of 0 ticks are skipped whole, their field sets and
// interface steps too. A submit and a cancel count as pressed with Return and Escape, so a press the
// interface uses does not reach the actions bound to those keys (InputSystem::ClaimPress).
//
// A click goes through the interface's pointer path (the mouse, down and up at once at the control's
// drawn centre), so hit testing, covering pages and `interactable` apply as for a player's click. Before
// queueing it the interface is laid out and hit tested at that point: a click that would not reach the
// control (no such object, not drawn, covered, not interactable) is an error naming the script's line.
// Steps of one frame are checked against the layout at the frame's start: a click in a "ui" list after
// a step that shows its control's page cannot reach it yet.
#pragma once

#include "app/ride/SimScript.h"
#include "engine/core/Result.h"

#include <cstddef>
#include <vector>

namespace kt {

class ScriptedDevice;
class SettingsStore;

class ScriptPlayer {
public:
    explicit ScriptPlayer(const SimScript& script) : script_(script) {}

    void WriteSettings(SettingsStore& settings) const;
    // Tells the game which devices it has, as the script says (before the scene loads).
    void SetDevices() const;
    bool done() const;
    // Sets up the next frame; its frame time, or the error of a field set (the ride should stop).
    Result<double> Next(ScriptedDevice& device);

private:
    void SkipEmpty();
    void HoldKeys(const std::vector<Key>& keys);

    const SimScript& script_;
    size_t segment_ = 0;
    int tick_ = 0;
    FrameInput previous_;
    std::vector<Key> keysHeld_;
};

} // namespace kt
