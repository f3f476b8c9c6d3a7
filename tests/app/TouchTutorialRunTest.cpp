// The touch tutorial played through by script in the runner (content/scripts/tutorial_touch.json, a
// touch device): the welcome panel's button, a tap on the on-screen pump button to drop in, the press and
// release the panels ask for, free pumping, two grabs and the steering stick. Every stage is reached once
// and in order, with one rider and no crash, and the rider stands still through each stage that freezes it.
#include "app/sim/SimRunner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace kt {
namespace {

namespace fs = std::filesystem;

TEST(TouchTutorialRun, ScriptedTouchPlayerReachesDone) {
    const fs::path dir =
        fs::path(testing::TempDir()) / ("kickturn-touch-tutorial-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string trace = (dir / "trace.jsonl").string();
    ASSERT_EQ(RunSim(SimOptions{
                  "Tutorial", std::string(KICKTURN_CONTENT_DIR) + "/scripts/tutorial_touch.json", trace, {}}),
              0);

    const std::string prefix = "---- Touch Tutorial: ";
    std::vector<std::string> stages;
    std::map<int, nlohmann::json> positions; // frame -> rider position
    std::map<std::string, int> entered;      // stage -> frame
    int riders = 0, crashes = 0;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const auto j = nlohmann::json::parse(line);
        if (j["kind"] == "log" && j["text"].get<std::string>().starts_with(prefix)) {
            stages.push_back(j["text"].get<std::string>().substr(prefix.size()));
            entered[stages.back()] = j["frame"];
        }
        if (j["kind"] == "rider") positions[j["frame"]] = j["pos"];
        if (j["kind"] == "event" && j["name"] == "OnNewController") ++riders;
        if (j["kind"] == "event" && j["name"] == "OnStateChange" && j["args"][1] == "Crashed") ++crashes;
    }
    fs::remove_all(dir);

    EXPECT_EQ(stages, (std::vector<std::string>{"Welcome", "DropIn", "BetweenDropAndPump", "HowToPump",
                                                "BetweenPumpAndRelease", "HowToRelease", "Pumping", "Tricks",
                                                "BewtweenTricksAndSteering", "Steering", "Done"}));
    ASSERT_EQ(entered.size(), 11u);
    EXPECT_GE(entered["Tricks"] - entered["Pumping"], 22.5 * 60 - 1) << "free pumping lasts 22.5 s at least";
    EXPECT_EQ(riders, 1);
    EXPECT_EQ(crashes, 0);

    // Frozen stages: the rider does not move from the frame after the stage's entry to its end.
    for (const auto& [stage, next] :
         std::vector<std::pair<std::string, std::string>>{{"HowToPump", "BetweenPumpAndRelease"},
                                                          {"HowToRelease", "Pumping"},
                                                          {"Tricks", "BewtweenTricksAndSteering"},
                                                          {"Steering", "Done"}}) {
        SCOPED_TRACE(stage);
        const int from = entered[stage] + 1;
        for (int frame = from + 1; frame <= entered[next]; ++frame)
            ASSERT_EQ(positions.at(frame), positions.at(from)) << "frame " << frame;
    }
    // Nothing holds the rider after the tutorial.
    EXPECT_NE(positions.rbegin()->second, positions.at(entered["Done"] + 1));
}

} // namespace
} // namespace kt
