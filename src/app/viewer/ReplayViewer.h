// The replay viewer's ride: a recorded attempt (or any ride script) played again in its scene, with a
// throwaway settings store and no statistics service (RideOptions::watching), so watching never
// writes the player's progress, settings, statistics or replays.
//
// The viewer shows the ride's frames at the pace of ViewerClock (pause, 0.25x to 2x), each frame with
// the script's own dt. Seeking is replaying: SeekTo makes a fresh ride (a new engine, the scene
// loaded again) and runs it headless, drawing nothing, up to the target frame; the ride is
// deterministic, so frame N reached this way is frame N of playing. Restart is a seek to frame 0 and
// a skip forward a seek to the frame that many game seconds on.
//
// The window and the headless runner hang their own work on the ride through the hooks: `starting`
// runs on the new engine before the scene loads (the platform's facts), `loaded` after the scene has
// loaded and before the frames ahead are simulated (the viewer's objects), `ready` once the ride stands
// at its target frame (the drawing and sound back ends).
#pragma once

#include "app/ride/RideLoop.h"
#include "app/viewer/ViewerClock.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kt {

class Engine;

struct ViewerOptions {
    std::string file;    // the replay, or a ride script
    std::string scene;   // empty: the replay's own ("replay".scene)
    std::string dataDir; // the engine's data folder (nothing is written there); empty: a temporary one
};

// The scene of a replay file: its "replay".scene, or the error naming the file.
Result<std::string> ReplaySceneOf(const std::string& file);

class ReplayViewer {
public:
    explicit ReplayViewer(ViewerOptions options);
    ~ReplayViewer();

    std::function<void(Engine&)> starting;
    std::function<void(Engine&)> loaded;
    std::function<void(Engine&)> ready;

    // Picks the scene and reads the script's frame times; false with the message said on standard
    // error (a bad file is exit 2).
    bool Open();
    // A fresh ride, simulated headless to `frame` (clamped to the script's frames); false when the
    // ride could not be made (the message said; exitCode tells which kind).
    bool SeekTo(long long frame);
    bool Restart() { return SeekTo(0); }
    // Seeks to the first frame at least `seconds` of game time after the current one.
    bool SkipSeconds(double seconds);

    // Real time has passed: runs the frames the clock lets through; false when a frame failed.
    bool Advance(double realSeconds);
    // Runs the next frame regardless of the clock (used while stepping through frames).
    bool StepOne();

    ViewerClock& clock() { return clock_; }
    const ViewerClock& clock() const { return clock_; }
    // The ride's next frame; frames 0 .. frame()-1 have run.
    long long frame() const;
    long long totalFrames() const { return static_cast<long long>(frameTimes_.size()); }
    bool atEnd() const { return frame() >= totalFrames(); }
    // Game seconds of the frames run, and of the whole script.
    double seconds() const;
    double totalSeconds() const;
    const std::string& scene() const { return scene_; }
    int exitCode() const { return exitCode_; }

    RideLoop& ride() { return *ride_; }
    Engine& engine() { return ride_->engine(); }
    bool hasRide() const { return ride_ != nullptr; }
    // Lets go of the ride (its engine), before the window that draws it closes.
    void Close();

private:
    bool Fail(int exitCode);

    ViewerOptions options_;
    std::string scene_;
    std::vector<double> frameTimes_; // the dt of every frame of the script
    std::vector<double> startOf_;    // game seconds before each frame, and the total at the end
    ViewerClock clock_;
    std::unique_ptr<RideLoop> ride_;
    int exitCode_ = 0;
};

} // namespace kt
