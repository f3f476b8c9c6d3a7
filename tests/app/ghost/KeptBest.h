// Keeps a ride script as a scene's best run in a data folder, stamped as this build keeps one.
#pragma once

#include "app/stamp/ReplayStamp.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

namespace kt::test {

inline nlohmann::json StampedForThisBuild(nlohmann::json script, const std::string& scene) {
    script["replay"] = {{"scene", scene},
                        {"rules", kReplayRulesVersion},
                        {"content", ContentHash(KICKTURN_CONTENT_DIR, scene)}};
    return script;
}

inline void KeepAsBest(const std::string& scriptPath, const std::filesystem::path& data,
                       const std::string& scene) {
    std::ifstream in(scriptPath);
    const nlohmann::json script = nlohmann::json::parse(in);
    std::filesystem::create_directories(data / "replays" / scene);
    std::ofstream(data / "replays" / scene / "best.json") << StampedForThisBuild(script, scene).dump();
}

} // namespace kt::test
