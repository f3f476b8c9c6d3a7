/*
 * Judges a script's "replay" stamp by its shape: the scene must equal the given name, while
 * "rules" need only be an integer and "content" a string, whose values are not compared here.
 */
#include "app/ghost/GhostReplayCheck.h"

namespace kt {

bool GhostReplayIsStale(const nlohmann::json& script, const std::string& sceneName) {
    if (!script.is_object() || !script.contains("replay")) return false;
    const nlohmann::json& stamp = script["replay"];
    if (!stamp.is_object()) return true;
    const auto scene = stamp.find("scene");
    if (scene == stamp.end() || !scene->is_string() || scene->get<std::string>() != sceneName) return true;
    const auto rules = stamp.find("rules");
    const auto content = stamp.find("content");
    return rules == stamp.end() || !rules->is_number_integer() || content == stamp.end() ||
           !content->is_string();
}

} // namespace kt
