// Which ghost rides in the scene, and when it shows: the ride loop's side of ghosts.
//
// At every scene load the director picks the scene's ghost: the script given with --ghost for the
// first scene the ride loads (again at each load of it), else, while the "Ghosts" setting is on, the
// scene's best run kept at <data>/replays/<Scene>/best.json when it is not stale. It starts the ghost's
// run in the background (GhostRun; a script already run is not run again while its file is unchanged)
// and puts a GhostPuppet named "Ghost" at the scene's root, which gets the track once it is in. Poll,
// before each frame, hands a finished track over; a scripted ride waits for it at the load, so that
// every run of a script sees the ghost from the same frame. A ghost whose run fails is reported once
// as a warning and the scene rides on without it.
#pragma once

#include "app/ghost/GhostRun.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

#include <map>
#include <memory>
#include <set>
#include <string>

namespace kt {

class GhostPuppet;
class GhostTrack;
struct GhostFrame;

class GhostDirector {
public:
    struct Options {
        std::string ghost;   // --ghost: a recorded script for the first scene loaded; empty: none
        std::string scene;   // how the ride names its scene (a name or a file), for the ghost's run
        std::string dataDir; // the folder of replays/
        bool wait = false;   // take the track at the load (a scripted ride)
        std::string program; // the program the ghost's run starts; empty: this one
    };

    explicit GhostDirector(Options options);
    ~GhostDirector();
    GhostDirector(const GhostDirector&) = delete;
    GhostDirector& operator=(const GhostDirector&) = delete;

    void Attach();
    void Detach();
    // Hands a finished track to the scene's puppet (waiting for it when `wait`).
    void Poll();
    // The ghost's trace fields for the frame just run, or null when no ghost shows: before its track
    // is in, on the load's own frame, where its track has no rider, once its ride is over, and while
    // the "Ghosts" switch hides it.
    const GhostFrame* FrameNow(const GhostTrack** track) const;
    GhostPuppet* puppet() const;
    // The ghost's run of the current scene, if any (for its measurements).
    const GhostRun* run() const { return current_; }

private:
    void SceneLoaded(const std::string& name);
    std::string ScriptFor(const std::string& name) const;
    // Hands the current run's track to the puppet, waiting for the run if it is still going.
    void Deliver();

    Options options_;
    ListenerId sceneLoaded_ = 0;
    bool attached_ = false;
    std::string ghostScene_;                                // the scene --ghost rides in
    std::map<std::string, std::unique_ptr<GhostRun>> runs_; // by script path and stamp
    GhostRun* current_ = nullptr;                           // the current scene's, awaiting handover
    bool delivered_ = false;
    int loads_ = 0;
    std::set<const GhostRun*> warned_; // runs whose failure was said
    Ref<GhostPuppet> puppet_;
};

} // namespace kt
