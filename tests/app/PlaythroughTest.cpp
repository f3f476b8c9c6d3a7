// A whole game played by script through the runner: the start-up screen, the menu, level 1 ridden to
// its target, the level-complete page's Next and the level selection with level 2 open. Once with the
// pad's navigation and submits only, once with clicks on the same frames: both go through the same
// scenes and leave the same progress in the settings store.
#include "app/sim/SimRunner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace kt {
namespace {

namespace fs = std::filesystem;

const std::string kContent = KICKTURN_CONTENT_DIR;

struct Played {
    std::vector<std::string> scenes;                   // in switch order
    std::vector<std::pair<std::string, int>> settings; // written keys with their values
    int trickTarget = -1;                              // frame of the count's completion line
};

Played Play(const std::string& script, const fs::path& dir) {
    const std::string trace = (dir / (fs::path(script).stem().string() + ".jsonl")).string();
    EXPECT_EQ(RunSim(SimOptions{"Start", script, trace, {}}), 0) << script;
    Played played;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const auto j = nlohmann::json::parse(line);
        if (j["kind"] == "scene") played.scenes.push_back(j["name"]);
        if (j["kind"] == "setting") played.settings.emplace_back(j["key"], j.value("value", -1));
        if (j["kind"] == "log" && j["text"] == "---- PerformedCount LC = 3") played.trickTarget = j["frame"];
    }
    return played;
}

TEST(Playthrough, PadAndClicksPlayLevelOneToItsTargetAndOpenLevelTwo) {
    const fs::path dir =
        fs::path(testing::TempDir()) / ("kickturn-playthrough-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::vector<std::string> scenes = {"Start", "MainMenu",     "LoadingScene",
                                             "Park",  "LoadingScene", "MainMenu"};
    const std::vector<std::pair<std::string, int>> settings = {{"SelectedLevel", 1}, {"UnlockedLevels", 2}};
    for (const char* script : {"playthrough_pad.json", "playthrough_clicks.json"}) {
        SCOPED_TRACE(script);
        const Played played = Play(kContent + "/scripts/" + script, dir);
        EXPECT_EQ(played.scenes, scenes);
        EXPECT_EQ(played.settings, settings);
        EXPECT_GT(played.trickTarget, 0) << "the third trick was not counted";
    }
    fs::remove_all(dir);
}

} // namespace
} // namespace kt
