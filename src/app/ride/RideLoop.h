// One ride of a scene, as the windowed game and the headless runner both play it.
//
// The steps the two share are written here once, so that a script gives the same trace byte for byte
// wherever it plays. A runner takes them in this order; each returns false when the run must end, with
// the message already on standard error and the exit code kept for Finish:
//
//   CheckOutputs  the trace is opened and the recording's path checked, so that a path that cannot be
//                 written fails before anything runs (exit 1); the data folder is chosen (a fresh
//                 temporary one for a script without a folder of its own).
//   Start         the engine on that folder; the content no ride runs without (the action map, the layer
//                 list, the language tables), the scene's name (an unknown one lists the scene names) and the
//                 ride script are read and checked (exit 2).
//                 -- the window opens here and attaches its back ends --
//   Load          warnings and errors go to the console and every log line to the trace; the settings
//                 store opens (saying so when settings will not be kept), the script's settings are
//                 written and the recorder reads the ride's; the stored settings are applied (the start
//                 language, volumes, full screen, frame cap); the trace follows riders; the scene loads
//                 (exit 2, naming the file and line). A kept attempt's script sets the clocks its attempt
//                 began with before the load, and its random stream after it. The ghosts follow the
//                 scene loads from here (a scripted ride waits for a ghost's track at the load).
//   Continues / Step, once per frame: a finished ghost track handed over, the script's frame (or the
//                 wall clock's time), Engine::Frame, the trace's rider line and ghost line, the ghost's
//                 track (the ghost's own run) and the recording. The ride ends after `frames` frames,
//                 at the script's end, or when the game calls Engine::Quit.
//   Finish        the trace lets go of the riders, the recording and the ghost track are written, the
//                 summary printed (for a script) and the trace closed: a write that fails is exit 1.
//                 Returns the exit code.
//
// A listener (Listen) hears the ride: before the first scene loads, every frame with its input as
// the recording has it, and the end of the ride, before the recording is written.
//
// Exit codes: 0 done; 1 the machine (an output that cannot be written, no temporary folder); 2 the input
// (a bad script, a scene or content file that does not load).
#pragma once

#include "app/ghost/GhostDirector.h"
#include "app/ghost/GhostRecorder.h"
#include "app/ride/RideRecorder.h"
#include "app/ride/ScriptPlayer.h"
#include "app/ride/SimScript.h"
#include "app/ride/SimTrace.h"
#include "app/ride/TempDir.h"
#include "engine/core/Result.h"

#include <memory>
#include <optional>
#include <string>

namespace kt {

class Engine;
class RideLoop;

// Hears a ride from outside it (the replays of its attempts). Called on the thread that runs the ride.
class RideListener {
public:
    virtual ~RideListener() = default;
    // The engine is made and its settings store open; the first scene loads next.
    virtual void BeforeLoad(RideLoop& ride) = 0;
    // The first scene has loaded (and a kept attempt's clocks are restored); its first frame is next.
    virtual void Loaded(RideLoop& ride) = 0;
    // A frame has run: its time and its input, as a recording keeps them.
    virtual void Frame(RideLoop& ride, double dt, const FrameInput& input,
                       const std::vector<UiSystem::Step>& steps, const std::vector<Key>& keys) = 0;
    // The ride has ended (Finish); nothing runs after this.
    virtual void Finished(RideLoop& ride) = 0;
};

struct RideOptions {
    std::string scene;
    std::string script;   // a ride script; empty: the devices drive (the window only)
    std::string trace;    // a file, "-" for standard output, or empty for none
    std::string record;   // write the ride as a script here; empty: no recording
    std::string dataDir;  // empty: a fresh temporary folder with a script, else the user's
    long long frames = 0; // > 0: end after this many frames
    // A recorded script whose ride shows as a ghost (docs/ghosts.md); empty: the scene's kept best
    // run, if any.
    std::string ghost;
    // The ghost's own run: write its track here (a hidden flag of `kickturn sim`).
    std::string ghostTrack;
    // The program a ghost's run starts; empty: the game's (GhostRun::RunGhostsWithThisProgram).
    std::string ghostProgram;
    // Warnings and errors of the engine and loaders on standard error (off where the runner shows every
    // line there itself).
    bool problemsToConsole = true;
    // Watching a ride again (the replay viewer): the settings store is a throwaway one in memory and no
    // statistics service is installed, so nothing of the ride reaches the player's progress, settings
    // or statistics; no summary is printed.
    bool watching = false;
};

// Ok when `path` can be written, without changing a file that is there; `what` names the output in
// the message ("the recording").
Status CheckOutputPath(const std::string& path, const std::string& what);

class RideLoop {
public:
    explicit RideLoop(RideOptions options);
    ~RideLoop();
    RideLoop(const RideLoop&) = delete;
    RideLoop& operator=(const RideLoop&) = delete;

    bool CheckOutputs();
    bool Start();
    bool Load();
    bool Continues() const;
    // One frame. `wallSeconds` is the frame's real time, used when no script gives one.
    bool Step(double wallSeconds);
    int Finish();

    // The runner's own failures. Fail says `message` on standard error and keeps `exitCode`; EndWith
    // only keeps it (the message was said elsewhere); Abort does either and then Finish. The first
    // failure's code is the run's.
    bool Fail(int exitCode, const std::string& message);
    bool EndWith(int exitCode);
    int Abort(int exitCode, const std::string& message = {});

    // At most one listener; set before Load, it must outlive the ride's Finish.
    void Listen(RideListener* listener) { listener_ = listener; }

    Engine& engine() { return *engine_; }
    const std::string& dataDir() const { return dataDir_; }
    bool scripted() const { return !options_.script.empty(); }
    // Frames run so far; the next frame's number.
    long long frame() const { return trace_ ? trace_->frame() : 0; }
    // The ghosts of the ride's scenes.
    GhostDirector* ghosts() { return ghosts_ ? &*ghosts_ : nullptr; }
    // The time the last Step passed to Engine::Frame.
    double lastFrameSeconds() const { return lastDt_; }
    // The ride script once Start has read it; nullptr without one.
    const SimScript* script() const { return script_ ? &*script_ : nullptr; }

private:
    RideOptions options_;
    int exitCode_ = 0;
    bool loaded_ = false;
    TraceOutput output_;
    std::optional<TempDir> temp_;
    std::string dataDir_;
    std::optional<SimTrace> trace_;
    std::unique_ptr<Engine> engine_;
    std::optional<SimScript> script_;
    std::optional<ScriptPlayer> player_;
    RideRecorder recorder_;
    RideListener* listener_ = nullptr;
    std::optional<GhostDirector> ghosts_;
    std::optional<GhostRecorder> ghostRecorder_;
    double lastDt_ = 0.0;
    bool warnedAmbiguousClick_ = false;
    // Made after the engine, so removed before it: the teardown of the scene is not part of the ride.
    std::optional<ScopedLogSink> problems_, traceSink_;
};

} // namespace kt
