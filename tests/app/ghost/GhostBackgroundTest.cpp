// A ride driven by the devices (the window's) does not wait for its ghost: the scene's puppet is there
// from the load, gets its track when the ghost's run is done, and from then on plays in step with the
// level's clock.
#include "app/ghost/KeptBest.h"
#include "app/ride/RideLoop.h"
#include "engine/core/Time.h"
#include "game/presentation/ghost/GhostPuppet.h"
#include "game/presentation/ghost/GhostTrack.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace kt {
namespace {

namespace fs = std::filesystem;

TEST(GhostBackground, TheWindowsRideGetsItsGhostWithoutWaiting) {
    const fs::path data = fs::path(testing::TempDir()) / ("kickturn-ghost-bg-" + std::to_string(::getpid()));
    fs::remove_all(data);
    test::KeepAsBest(std::string(KICKTURN_CONTENT_DIR) + "/scripts/park_halfpipe_airs.json", data, "Park");
    RideOptions options;
    options.scene = "Park";
    options.dataDir = data.string();
    options.ghostProgram = KICKTURN_BINARY;
    options.problemsToConsole = false;
    {
        RideLoop loop(options);
        ASSERT_TRUE(loop.CheckOutputs() && loop.Start() && loop.Load());
        GhostDirector* ghosts = loop.ghosts();
        ASSERT_NE(ghosts, nullptr);
        GhostPuppet* puppet = ghosts->puppet();
        ASSERT_NE(puppet, nullptr);
        // Frames go on while the ghost's run does; a frame takes a frame's time.
        const auto give = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int framesWithoutTrack = 0;
        while (!puppet->track() && std::chrono::steady_clock::now() < give) {
            ASSERT_TRUE(loop.Step(1.0 / 60.0));
            ++framesWithoutTrack;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_NE(puppet->track(), nullptr) << "no track after " << framesWithoutTrack << " frames";
        EXPECT_GE(framesWithoutTrack, 1);
        // Handed over mid-ride, it shows the frame of the level's time, not its first.
        ASSERT_TRUE(loop.Step(1.0 / 60.0));
        const GhostTrack* track = nullptr;
        const GhostFrame* now = ghosts->FrameNow(&track);
        ASSERT_NE(now, nullptr);
        EXPECT_NEAR(now->time, puppet->LevelTime(), 0.021);
        EXPECT_TRUE(puppet->showing());
        loop.Finish();
    }
    fs::remove_all(data);
}

} // namespace
} // namespace kt
