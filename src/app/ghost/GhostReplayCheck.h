// Whether a kept replay may ride as a ghost in a scene.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace kt {

// True when `script` carries a "replay" stamp that rules it out for `sceneName`: recorded in another
// scene, or a stamp without its "rules" and "content". A script without a stamp is a plain recorded
// ride, never stale.
bool GhostReplayIsStale(const nlohmann::json& script, const std::string& sceneName);

} // namespace kt
