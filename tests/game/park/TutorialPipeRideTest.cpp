// The tutorial's half pipe at default tuning: the scripted ride content/scripts/tutorial_pump.json
// pumps through its transitions to a height of 6 m and then grinds one of its copings, which stand
// more than 3 m over the flat. The tutorials ask both of a player in this pipe.
#include "app/ride/RideLoop.h"
#include "engine/core/Transform.h"
#include "game/skater/PlayerMainController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace kt {
namespace {

using State = PlayerMainController::PlayerState;

TEST(TutorialPipe, PumpingReachesSixMetresAndTheHighCopingGrinds) {
    RideOptions options;
    options.scene = "Tutorial";
    options.script = std::string(KICKTURN_TEST_DATA) + "/../../content/scripts/tutorial_pump.json";
    options.problemsToConsole = false;
    RideLoop loop(options);
    ASSERT_TRUE(loop.CheckOutputs() && loop.Start() && loop.Load());

    float highestBeforeGrind = 0.0f;
    float grindLow = 1e9f, grindHigh = -1e9f;
    int grindFrames = 0, crashesBeforeGrind = 0;
    State last = State::PreDrop;
    while (loop.Continues()) {
        if (!loop.Step(0.0)) break;
        const PlayerMainController* rider = PlayerMainController::LatestInstance.Get();
        ASSERT_NE(rider, nullptr);
        const float y = rider->transform().position().y;
        const State state = rider->State();
        if (state == State::Grinding) {
            ++grindFrames;
            grindLow = std::min(grindLow, y);
            grindHigh = std::max(grindHigh, y);
        } else if (grindFrames == 0) {
            highestBeforeGrind = std::max(highestBeforeGrind, y);
            if (state == State::Crashed && last != State::Crashed) ++crashesBeforeGrind;
        }
        last = state;
    }
    loop.Finish();

    EXPECT_GE(highestBeforeGrind, 6.0f) << "pumping did not carry the rider 6 m high";
    EXPECT_EQ(crashesBeforeGrind, 0) << "the rider fell before the grind";
    // A grind of a quarter second or more, all of it on a coping more than 3 m up.
    EXPECT_GE(grindFrames, 12);
    EXPECT_GT(grindLow, 3.0f);
    EXPECT_LT(grindHigh, 4.0f);
}

} // namespace
} // namespace kt
