/*
 * Judges a replay by the shape of its stamp: rules and content need only be present, whatever
 * their values, while the scene must equal the given name. ReplayIsStale parses the file and
 * passes an object on to ReplayScriptIsStale.
 */
#include "app/viewer/ReplayStaleness.h"

#include <fstream>

namespace kt {

bool ReplayScriptIsStale(const nlohmann::json& script, const std::string& sceneName) {
    const auto replay = script.find("replay");
    if (replay == script.end() || !replay->is_object()) return true;
    const auto scene = replay->find("scene");
    return !replay->contains("rules") || !replay->contains("content") || scene == replay->end() ||
           !scene->is_string() || scene->get<std::string>() != sceneName;
}

bool ReplayIsStale(const std::string& file, const std::string& sceneName) {
    std::ifstream in(file, std::ios::binary);
    const nlohmann::json script = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    return script.is_discarded() || !script.is_object() || ReplayScriptIsStale(script, sceneName);
}

} // namespace kt
