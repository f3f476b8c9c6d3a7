// The pump trainer over the tutorial's half pipe, ridden by the runner: T shows it, the rider drops in
// and never pumps, and the ramp itself walks the trainer through its cycle. The rider comes back onto
// the flat falling a little, which prompts the press; the foot of the transition (2.7 to 4.7 m out)
// confirms it; the release is prompted where the transition's curve begins (the axles more than 10
// degrees apart), at 3.9 to 4.3 m by the speed, inside the strip the release markers cover.
#include "ScratchFile.h"
#include "app/ride/RideLoop.h"
#include "app/sim/SimRunner.h"
#include "engine/core/Find.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/scene/SceneManager.h"
#include "game/skater/PlayerMainController.h"
#include "game/tutorial/PumpTrainer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace kt {
namespace {

using PumpState = PumpTrainer::PumpState;

struct Change {
    PumpState state;
    float z;
    double timeScale;
};

TEST(PumpTrainerRide, PromptsComeAtTheMarkedZonesOfTheTutorialPipe) {
    RideOptions options;
    options.scene = "Tutorial";
    options.script = std::string(KICKTURN_TEST_DATA) + "/../../content/scripts/pump_trainer.json";
    options.problemsToConsole = false;
    RideLoop loop(options);
    ASSERT_TRUE(loop.CheckOutputs() && loop.Start() && loop.Load());

    std::vector<Change> changes;
    PumpTrainer* trainer = nullptr;
    while (loop.Continues()) {
        if (!loop.Step(0.0)) break;
        if (!trainer) trainer = FindObjectOfType<PumpTrainer>();
        const PlayerMainController* rider = PlayerMainController::LatestInstance.Get();
        if (!trainer || !rider) continue;
        if (changes.empty() || changes.back().state != trainer->currentState)
            changes.push_back({trainer->currentState, rider->transform().position().z, Time::timeScale()});
    }
    loop.Finish();

    ASSERT_GE(changes.size(), 5u) << "the trainer did not run a whole cycle";
    int presses = 0, releases = 0;
    for (const Change& c : changes) {
        SCOPED_TRACE(testing::Message() << "state " << static_cast<int>(c.state) << " at z " << c.z);
        const float z = std::abs(c.z);
        switch (c.state) {
        case PumpState::ShouldPress: // rolling back onto the flat
            EXPECT_LT(z, 4.7f);
            EXPECT_FLOAT_EQ(static_cast<float>(c.timeScale), trainer->slomoFactor);
            ++presses;
            break;
        case PumpState::HasPressed: // the press zone at the foot of a transition
            EXPECT_GT(z, 2.7f);
            EXPECT_LT(z, 4.7f);
            EXPECT_DOUBLE_EQ(c.timeScale, 1.0);
            break;
        case PumpState::ShouldRelease: // the release strip, 4.0 to 5.8 m out
            EXPECT_GT(z, 3.9f);
            EXPECT_LT(z, 5.8f);
            EXPECT_FLOAT_EQ(static_cast<float>(c.timeScale), trainer->slomoFactor);
            ++releases;
            break;
        case PumpState::HasReleased: EXPECT_DOUBLE_EQ(c.timeScale, 1.0); break;
        }
    }
    EXPECT_GE(presses, 2);
    EXPECT_GE(releases, 2);
}

// The main menu's "Replay Tutorial" button, clicked as a player would: the override is stored, then the
// tutorial scene loads.
TEST(ReplayTutorialMenu, ClickStoresTheOverrideThenLoadsTheTutorial) {
    test::ScratchFile script("replay-tutorial",
                             R"({"dt": 0.016666666666666666, "segments": [{"ticks": 90},
                                 {"ticks": 1, "click": "Menu/Btn_ReplayTutorial"}, {"ticks": 30}]})");
    test::ScratchFile trace("replay-tutorial-trace");
    ASSERT_EQ(RunSim(SimOptions{"MainMenu", script.path(), trace.path(), {}}), 0);
    std::vector<std::string> seen; // settings written and scenes entered, in order
    std::ifstream in(trace.path());
    for (std::string line; std::getline(in, line);) {
        const auto j = nlohmann::json::parse(line);
        if (j["kind"] == "setting")
            seen.push_back(j["key"].get<std::string>() + "=" + std::to_string(j.value("value", -1)));
        if (j["kind"] == "scene") seen.push_back(j["name"].get<std::string>());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"MainMenu", "TutOverride=1", "Tutorial", "TutOverride=0"}));
}

} // namespace
} // namespace kt
