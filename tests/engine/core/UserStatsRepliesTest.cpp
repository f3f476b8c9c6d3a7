#include "engine/core/UserStatsReplies.h"
#include "engine/services/LocalStatsService.h"

#include "TestEngine.h"

#include <gtest/gtest.h>

#include <vector>

namespace kt {
namespace {

// A reply asked for during a frame's updates arrives at the start of the next frame, before that
// frame's fixed steps and updates, on the same frame every run.
TEST(UserStatsReplies, ARequestMadeInAFrameIsAnsweredAtTheNextFramesStart) {
    Engine engine(test::Options());
    UserStats& stats = engine.Service<UserStatsReplies>().stats();
    EXPECT_FALSE(stats.Initialised());
    stats.Install(LocalStatsService::OpenInMemory({}));
    std::vector<long long> answeredAt;
    stats.onStatsReceived.AddListener(
        [&](const StatsReceived&) { answeredAt.push_back(engine.time().frameCount); });
    engine.Frame(1.0 / 60);
    const long long asked = engine.time().frameCount;
    stats.RequestCurrentStats();
    stats.RequestCurrentStats();
    EXPECT_TRUE(answeredAt.empty());
    engine.Frame(1.0 / 60);
    EXPECT_EQ(answeredAt, (std::vector<long long>{asked + 1, asked + 1}));
}

} // namespace
} // namespace kt
