// Records a ride played with real devices as a ride script (SimScript.h), which `kickturn sim` and
// `kickturn --input` play back as the same ride, frame for frame.
//
// Each engine frame is one tick: its real frame time as "dt" (exactly as passed to Engine::Frame), the
// actions held at its end, the raw axes, and the edges the held sets cannot show (a press and release
// within the frame lists the action under both "pressed" and "released"); the keyboard keys held at its
// end that no action is bound to ("keys": the keys the game reads directly, such as the reset chord's;
// the bound ones are in the actions already); and what the interface did with the player's pointer,
// keys and pad in that frame: clicks on buttons (by object path), navigation steps, submits and
// cancels, as the script's single fields where they fit their order, else as a "ui" list. A drag, or a
// touch control held down, is in the actions and axes it drives. A frame equal to the one before in dt,
// held actions, axes and keys, with no such edges and no interface step, adds a tick to that frame's
// segment. Numbers are
// written so that they read back bit for bit. "settings" holds the values of kRideSettings as the store
// had them when the ride began, so that the replay, which writes them into a fresh store, starts the same.
#pragma once

#include "engine/core/Result.h"
#include "engine/input/Devices.h"
#include "engine/input/ScriptedDevice.h"
#include "engine/ui/UiSystem.h"

#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace kt {

class SettingsStore;

class RideRecorder {
public:
    // The settings keys that change how a ride goes: the rider's hardcore mode, the body, the tutorials,
    // the level flow, the language and the player's sound, screen and frame-rate choices. Keys of the
    // player's online identity are never recorded.
    static constexpr std::array<std::string_view, 13> kRideSettings = {
        "Hardcore",      "Body",          "MusicOff",       "TutKeyboard", "TutController",
        "TutOverride",   "SelectedLevel", "UnlockedLevels", "Language",    "MusicVolume",
        "EffectsVolume", "FullScreen",    "FrameRateCap"};

    void ReadSettings(const SettingsStore& settings);
    void AddFrame(double dt, const FrameInput& frame, const std::vector<UiSystem::Step>& steps = {},
                  const std::vector<Key>& keys = {});

    long long frames() const { return frames_; }
    size_t segmentCount() const { return segments_.size(); }
    // The script: one segment to a line.
    std::string ToText() const;
    Status Save(const std::string& path) const;

private:
    struct Segment {
        int ticks = 0;
        double dt = 0.0;
        FrameInput input;                  // its edges apply to the segment's first frame
        std::vector<UiSystem::Step> steps; // on the segment's first frame
        std::vector<Key> keys;
    };
    nlohmann::ordered_json settings_ = nlohmann::ordered_json::object();
    std::vector<Segment> segments_;
    long long frames_ = 0;
};

} // namespace kt
