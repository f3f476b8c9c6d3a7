// Whether a replay file was recorded before a change of the simulation's rules or of its scene's
// content: such a replay is listed as stale (and still watchable).
//
// The check of the file's stamp ("replay".rules and "replay".content against this build's) belongs to
// the replays' own module; until it is at hand, a replay counts as stale only when its stamp is missing
// or names another scene.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace kt {

// The stamp of a parsed replay script against the current build.
bool ReplayScriptIsStale(const nlohmann::json& script, const std::string& sceneName);
// The same for a file; a file that does not read counts as stale.
bool ReplayIsStale(const std::string& file, const std::string& sceneName);

} // namespace kt
