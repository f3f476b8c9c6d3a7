// The replays kept in the data folder, as the viewer's pages list them.
//
// Layout: <folder>/<SceneName>/attempt-<NNNNNN>.json, one per attempt (the counter rises per scene), and
// best.json, the attempt that completed the level's challenge fastest. Each file is a ride script with a
// "replay" object: {"scene", "rules", "content", "attempt", "completed", "frames", "seconds"}. A file
// that does not read as one is left out (and logged once per listing); a stale one (recorded before a
// change of the rules or of the scene's content) is listed, marked, and still watchable.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kt {

// The data folder's folder of replays, one folder per scene inside.
inline constexpr const char* kReplaysFolder = "replays";
// The folder's file names: the best run's, and an attempt's by its number ("attempt-000042.json").
inline constexpr const char* kBestReplayFile = "best.json";
std::string AttemptFileName(long long number);
// The number of an attempt file's name; none for any other name.
std::optional<long long> AttemptNumberOf(const std::string& fileName);

struct ReplayEntry {
    std::string path;
    std::string scene;
    int attempt = 0;
    bool best = false; // best.json
    bool completed = false;
    long long frames = 0;
    double seconds = 0.0;
    bool stale = false;
};

// One scene's replays: the best run first, then the attempts, newest first. `isStale` (may be empty)
// marks the stale ones.
std::vector<ReplayEntry>
ListReplays(const std::string& folder, const std::string& scene,
            const std::function<bool(const std::string&, const std::string&)>& isStale);
// The newest attempt of a scene, or "" when there is none.
std::string NewestAttempt(const std::string& folder, const std::string& scene);

} // namespace kt
