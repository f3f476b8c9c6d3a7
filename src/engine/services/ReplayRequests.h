// Requests to open the replay viewer: from the game's buttons to the program that can show it.
//
// An engine service (`EngineContext::Current().Service<ReplayRequests>()`). The windowed game sets
// `folder` (the data folder's replays/) before the scene loads, and with it says that it can open the
// viewer; elsewhere (headless runs, ride scripts, the viewer itself) the folder is empty, the replays
// page lists nothing and the buttons ask for nothing (they are there all the same, so that a ride
// plays the same wherever it plays). A button asks with OpenCurrentAttempt (the attempt just ended in this scene: the program ends it
// first, by loading a scene, so that it is written, and then opens the scene's newest attempt) or
// OpenFile; the program takes the request after the frame (Take) and opens the viewer. One request is
// kept: a later one replaces it.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace kt {

class EngineContext;

class ReplayRequests {
public:
    explicit ReplayRequests(EngineContext&) {}

    struct Request {
        std::string scene; // the level whose ride is watched
        std::string file;  // the replay; empty: the newest attempt of `scene`, once it is written
        std::string from;  // "level" (a result page) or "menu" (the replays page): where leaving returns
    };

    // <data folder>/replays; empty: no viewer can be opened from here.
    std::string folder;
    // Whether a replay was recorded before a change of the rules or of the scene's content (the program
    // installs the check); none: nothing is stale.
    std::function<bool(const std::string& file, const std::string& scene)> isStale;

    bool available() const { return !folder.empty(); }
    void OpenCurrentAttempt(std::string scene) { pending_ = Request{std::move(scene), {}, "level"}; }
    void OpenFile(std::string file, std::string scene) {
        pending_ = Request{std::move(scene), std::move(file), "menu"};
    }
    bool pending() const { return pending_.has_value(); }
    std::optional<Request> Take() {
        std::optional<Request> taken = std::move(pending_);
        pending_.reset();
        return taken;
    }

private:
    std::optional<Request> pending_;
};

} // namespace kt
