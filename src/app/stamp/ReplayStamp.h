// What a kept ride depends on, so that one ridden before a change of either is known as stale.
//
// A replay is input only: played again it rides the same only under the same rules of the rider and
// the same content. The stamp is the rules version below and a hash of the content a scene's ride
// reads: the input's action map, the physics, the layers, the animation set-up, the tricks, the scene's
// file and every template, park, material, clip and controller it names, and those they name in turn.
// A string anywhere in those files that names a file of one of those folders counts as naming it (so a
// stray match only makes the hash stricter). Files are hashed with FNV-1a 64 over their path inside the
// content folder, their length and their bytes, in a fixed order (the fixed files first, then the
// scene, then the rest by path), so the hash is the same on every machine and in every run.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace kt {

// The rules of the ride: bump this by one whenever a change to the rider's code (its physics, its
// states, how input drives it, the engine's frame order) makes a recorded input ride differently. Every
// replay kept before is stale from then on. Changes of content are caught by the hash.
// 2: a rail is got on at once and left sideways, clear of its posts.
inline constexpr int kReplayRulesVersion = 2;

struct ReplayStamp {
    int rules = kReplayRulesVersion;
    std::string content; // 16 lowercase hex digits
};

// The hash of the content `sceneName` depends on, in the content folder `contentDir`. Worked out once
// per folder and scene in a process (content does not change under a running game); safe on any thread.
std::string ContentHash(const std::string& contentDir, const std::string& sceneName);

// The rules version and this build's content hash for a scene of the current engine's content.
ReplayStamp CurrentStamp(const std::string& sceneName);

// Whether a replay script (its "replay" object) was kept under other rules, other content or another
// scene than `sceneName`'s in this build. A script without a readable stamp is stale.
bool IsStale(const nlohmann::json& script, const std::string& sceneName);
bool IsStale(const nlohmann::json& script, const std::string& sceneName, const ReplayStamp& current);
// The same for a replay file; a file that does not read as a script is stale.
bool IsStaleFile(const std::string& file, const std::string& sceneName);
bool IsStaleFile(const std::string& file, const std::string& sceneName, const ReplayStamp& current);

} // namespace kt
