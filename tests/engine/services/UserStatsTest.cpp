/*
 * Checks the engine's statistics, achievements and leaderboards through UserStats and the local
 * service behind it. Most tests drive a UserStats holding an in-memory service made anew for each
 * test, and ask that service directly for unlock times and best scores. The last two open a
 * service on a folder instead, to see what reaches the disk. Calls answer at once with a bool or a
 * handle, and changes reach onChange without a frame passing, while replies wait until
 * DeliverReplies, which plays the part of the next frame.
 */
#include "engine/services/UserStats.h"
#include "engine/services/LocalStatsService.h"
#include "engine/services/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace kt {
namespace {

namespace fs = std::filesystem;

// The names these tests use, as a game would declare them.
LocalStatsService::Declaration Declared() {
    using T = LocalStatsService::StatType;
    // The three groups are statistics with their types, achievements, and leaderboards. One
    // statistic of each type lets the tests ask for either as the wrong one.
    return {{{"CRASHES", T::Int}, {"GRIND", T::Float}},
            {"AIR_360", "SLIDE_10", "LOOK_NOHANDS"},
            {"Longest Boardslide"}};
}

// Gives each test its own service and its own empty folder, so neither values nor files carry over
// from one test to another.
class UserStatsTest : public testing::Test {
protected:
    void SetUp() override {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        // The test's name and the process id keep tests that run at the same time in separate
        // processes out of each other's folders.
        root_ = fs::path(testing::TempDir()) /
                ("kickturn-stats-" + std::string(info->name()) + "-" + std::to_string(getpid()));
        // Process ids come round again, so a folder left by a run that ended early could bear this
        // same name.
        fs::remove_all(root_);
        fs::create_directories(root_);
        // The clock is fixed so that an unlock time can be compared exactly.
        Install(LocalStatsService::OpenInMemory(Declared(), [] { return int64_t{1700000000}; }));
    }
    void TearDown() override {
        std::error_code error;
        // The overload taking an error code does not throw when the folder can't be removed, so
        // tidying up does not fail a test.
        fs::remove_all(root_, error);
    }
    void Install(std::unique_ptr<LocalStatsService> service) {
        // The pointer must be taken before the move on the next line, which leaves the unique_ptr
        // null.
        local_ = service.get();
        stats_.Install(std::move(service));
    }

    UserStats stats_;
    // Not owned: it points at the service handed to stats_. Install sets both together, so
    // replacing the service through stats_ alone would leave this one behind.
    LocalStatsService* local_ = nullptr;
    fs::path root_;
};

// A toast and a trace line are for a first unlock only: unlocking again, before or after the store,
// succeeds quietly.
TEST_F(UserStatsTest, OnlyTheFirstUnlockOfAnAchievementIsReported) {
    int unlocks = 0;
    // The observer also hears the store, so only unlocks are counted; the comparison adds 1 or 0.
    stats_.onChange.AddListener(
        [&](const UserStatChange& c) { unlocks += c.op == UserStatChange::Op::Unlock; });
    EXPECT_TRUE(stats_.SetAchievement("AIR_360"));
    EXPECT_TRUE(stats_.SetAchievement("AIR_360"));
    EXPECT_TRUE(stats_.StoreStats());
    EXPECT_TRUE(stats_.SetAchievement("AIR_360"));
    EXPECT_EQ(unlocks, 1);
    bool unlocked = false;
    EXPECT_TRUE(stats_.GetAchievement("AIR_360", unlocked));
    EXPECT_TRUE(unlocked);
}

TEST_F(UserStatsTest, WithoutAServiceNothingIsInitialisedAndEveryCallDoesNothing) {
    // Nothing is installed in this one, unlike the fixture's stats_, which is checked at the end
    // for contrast.
    UserStats none;
    int count = 0;
    float length = 0.0f;
    bool unlocked = false;
    none.onStatsReceived.AddListener([&](const StatsReceived&) { ++count; });
    EXPECT_FALSE(none.Initialised());
    EXPECT_FALSE(none.RequestCurrentStats());
    EXPECT_FALSE(none.SetStat("CRASHES", 1));
    EXPECT_FALSE(none.GetStat("GRIND", length));
    EXPECT_FALSE(none.SetAchievement("AIR_360"));
    EXPECT_FALSE(none.GetAchievement("AIR_360", unlocked));
    EXPECT_FALSE(none.StoreStats());
    EXPECT_EQ(none.FindLeaderboard("Longest Boardslide"), 0u);
    // The refused requests must not have queued a reply, so delivering still leaves the count at
    // 0.
    none.DeliverReplies();
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(stats_.Initialised());
}

TEST_F(UserStatsTest, RepliesWaitForTheNextFrameAndComeInRequestOrder) {
    std::vector<std::string> seen;
    stats_.onStatsReceived.AddListener([&](const StatsReceived& r) {
        seen.push_back(r.ok ? "received" : "received-failed");
        // Asked again from a reply: due at the frame after, not in this delivery.
        if (seen.size() == 1) stats_.RequestCurrentStats();
    });
    stats_.onStatsStored.AddListener(
        [&](const StatsStored& r) { seen.push_back(r.ok ? "stored" : "stored-failed"); });
    // Four requests of three kinds, with a failing one last, show that there is one order across
    // all kinds of reply and that a failure keeps its place in it.
    stats_.RequestCurrentStats();
    stats_.FindLeaderboard("Longest Boardslide", [&](const LeaderboardFound& r, bool failure) {
        seen.push_back(failure ? "board-failed" : "board " + std::to_string(r.leaderboard));
    });
    stats_.StoreStats();
    stats_.FindLeaderboard("No Such Board", [&](const LeaderboardFound& r, bool failure) {
        seen.push_back(failure && !r.found && r.leaderboard == 0 ? "board-failed" : "board?");
    });
    EXPECT_TRUE(seen.empty()) << "a reply came before the frame";
    stats_.DeliverReplies();
    // The listener asked again while "received" was being delivered, yet only four replies are
    // here; the fifth comes with the next delivery. The one declared leaderboard has handle 1.
    EXPECT_EQ(seen, (std::vector<std::string>{"received", "board 1", "stored", "board-failed"}));
    stats_.DeliverReplies();
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen.back(), "received");
}

TEST_F(UserStatsTest, StatisticsAndAchievementsReadBackWhatWasSet) {
    // The starting values differ from the expected ones, so a call that returned true without
    // writing its result would be caught.
    int crashes = -1;
    float grind = -1.0f;
    EXPECT_TRUE(stats_.GetStat("CRASHES", crashes));
    EXPECT_EQ(crashes, 0) << "a statistic never set reads 0";
    EXPECT_TRUE(stats_.SetStat("CRASHES", 7));
    EXPECT_TRUE(stats_.SetStat("GRIND", 12.34f));
    EXPECT_TRUE(stats_.GetStat("CRASHES", crashes));
    EXPECT_TRUE(stats_.GetStat("GRIND", grind));
    EXPECT_EQ(crashes, 7);
    EXPECT_FLOAT_EQ(grind, 12.34f);
    // A statistic keeps its type.
    EXPECT_FALSE(stats_.GetStat("CRASHES", grind));
    // The literal 3 picks the int overload, and it is refused rather than converted to 3.0.
    EXPECT_FALSE(stats_.SetStat("GRIND", 3));

    bool unlocked = true;
    EXPECT_TRUE(stats_.GetAchievement("AIR_360", unlocked));
    EXPECT_FALSE(unlocked);
    EXPECT_TRUE(stats_.SetAchievement("AIR_360"));
    EXPECT_TRUE(stats_.GetAchievement("AIR_360", unlocked));
    EXPECT_TRUE(unlocked);
    int64_t at = 0;
    // The time is read from the service itself and must be the fixture's fixed clock.
    EXPECT_TRUE(local_->UnlockTime("AIR_360", at));
    EXPECT_EQ(at, 1700000000);
}

// A name the game did not declare, or a statistic asked for as the other type, is refused every time
// and warned about once; nothing of it reaches the observer or the file.
TEST_F(UserStatsTest, UndeclaredNamesAndTheOtherTypeAreRefusedWithOneWarningEach) {
    // Capturing has to begin before the first refused call, since a warning is given only that
    // once.
    ScopedLogCapture capture;
    std::vector<std::string> changes;
    stats_.onChange.AddListener([&](const UserStatChange& c) { changes.push_back(c.name); });
    int count = 0;
    float length = 0.0f;
    bool unlocked = false;
    // The second round repeats each call to show that it is still refused but no longer warned
    // about.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_FALSE(stats_.SetStat("JUMPS", 1));
        EXPECT_FALSE(stats_.GetStat("JUMPS", count));
        EXPECT_FALSE(stats_.SetAchievement("AIR_9000"));
        EXPECT_FALSE(stats_.GetAchievement("AIR_9000", unlocked));
        EXPECT_FALSE(stats_.IndicateAchievementProgress("AIR_9000", 1, 100));
        EXPECT_FALSE(stats_.GetStat("GRIND", count));
        EXPECT_FALSE(stats_.SetStat("CRASHES", 2.5f));
    }
    // Asked for as their own types, both statistics still answer after the refusals.
    EXPECT_TRUE(stats_.GetStat("CRASHES", count));
    EXPECT_TRUE(stats_.GetStat("GRIND", length));
    EXPECT_TRUE(changes.empty());
    std::vector<std::string> warnings;
    for (const auto& entry : capture.entries())
        if (entry.level == LogLevel::Warning) warnings.push_back(entry.text);
    // Seven refused calls in each of two rounds leave four warnings, in the order the names were
    // first refused. 'AIR_9000' is refused by three different calls and still warned about once.
    EXPECT_EQ(warnings,
              (std::vector<std::string>{"stats: 'JUMPS' is not a declared statistic",
                                        "stats: 'AIR_9000' is not a declared achievement",
                                        "stats: 'GRIND' is declared a float statistic, not an int",
                                        "stats: 'CRASHES' is declared an int statistic, not a float"}));
}

TEST_F(UserStatsTest, UploadsKeepTheBestScore) {
    const uint64_t board = local_->FindLeaderboard("Longest Boardslide");
    ASSERT_NE(board, 0u);
    int best = 0;
    struct Case {
        int score;
        int best;
    };
    // A first score, a lower, a higher and an equal one. After 900 the best stays 1200, yet the
    // upload itself still returns a handle other than 0.
    for (const Case c : {Case{1200, 1200}, Case{900, 1200}, Case{2600, 2600}, Case{2600, 2600}}) {
        EXPECT_NE(stats_.UploadLeaderboardScore(board, LeaderboardUploadMethod::KeepBest, c.score), 0u);
        ASSERT_TRUE(local_->BestScore("Longest Boardslide", best));
        EXPECT_EQ(best, c.best) << "after uploading " << c.score;
    }
    bool failed = false;
    // The failure is told to the callback, which runs only once the replies are delivered.
    stats_.UploadLeaderboardScore(0, LeaderboardUploadMethod::KeepBest, 5,
                                  [&](const LeaderboardUploaded&, bool failure) { failed = failure; });
    stats_.DeliverReplies();
    EXPECT_TRUE(failed) << "handle 0 is no leaderboard";
}

// Several listeners hear each notice in the order they came; one whose owner is gone is skipped and
// dropped, one removed is not called, one added during a notice hears the next one.
TEST_F(UserStatsTest, NoticesReachEveryLiveListenerInOrder) {
    std::vector<std::string> heard;
    bool ownerAlive = true;
    stats_.onStatsReceived.AddListener([&](const StatsReceived&) { heard.push_back("trace"); });
    // The first function says whether the listener's owner is still alive; the second is the
    // listener.
    stats_.onStatsReceived.AddListener([&] { return ownerAlive; },
                                       [&](const StatsReceived&) { heard.push_back("manager"); });
    const auto removed =
        stats_.onStatsReceived.AddListener([&](const StatsReceived&) { heard.push_back("removed"); });
    stats_.onStatsReceived.AddListener([&](const StatsReceived&) {
        heard.push_back("toasts");
        // True only in the first delivery, where "toasts" is the third heard. In the second it is
        // the second, so "late" is added just once.
        if (heard.size() == 3)
            stats_.onStatsReceived.AddListener([&](const StatsReceived&) { heard.push_back("late"); });
    });
    stats_.onStatsReceived.RemoveListener(removed);
    stats_.RequestCurrentStats();
    stats_.DeliverReplies();
    EXPECT_EQ(heard, (std::vector<std::string>{"trace", "manager", "toasts"}));

    heard.clear();
    ownerAlive = false;
    stats_.RequestCurrentStats();
    stats_.DeliverReplies();
    // "manager" is skipped because its owner is gone, and "late", added during the delivery
    // before, is heard for the first time.
    EXPECT_EQ(heard, (std::vector<std::string>{"trace", "toasts", "late"}));
    EXPECT_EQ(stats_.onStatsReceived.ListenerCount(), 3u);
    // Bringing the owner back tells a dropped listener from one merely skipped: had it only been
    // skipped, the count would now be 4.
    ownerAlive = true;
    EXPECT_EQ(stats_.onStatsReceived.ListenerCount(), 3u) << "a gone owner's listener was dropped";
}

TEST_F(UserStatsTest, ObserverSeesEveryChangeWithNamesAndValues) {
    std::vector<std::string> seen;
    stats_.onChange.AddListener([&](const UserStatChange& c) {
        // Indexed by the value of the operation, so the words must stay in the order of the
        // enumerators in UserStatChange::Op.
        static const char* ops[] = {"set", "progress", "unlock", "store", "upload"};
        std::string line = std::string(ops[static_cast<int>(c.op)]) + " " + c.name;
        // Only the fields that belong to the operation are printed. std::to_string gives a float
        // six decimals, so 26.0f reads "26.000000".
        if (c.op == UserStatChange::Op::Set)
            line += c.isFloat ? " " + std::to_string(c.floatValue) : " " + std::to_string(c.intValue);
        if (c.op == UserStatChange::Op::Progress)
            line += " " + std::to_string(c.intValue) + "/" + std::to_string(c.maximum);
        if (c.op == UserStatChange::Op::Upload) line += " " + std::to_string(c.intValue);
        seen.push_back(line);
    });
    stats_.SetStat("CRASHES", 10);
    stats_.IndicateAchievementProgress("LOOK_NOHANDS", 10, 100);
    stats_.SetStat("GRIND", 26.0f);
    // Handle 1 is the one declared leaderboard; the notice carries its name instead of the handle.
    stats_.UploadLeaderboardScore(1, LeaderboardUploadMethod::KeepBest, 2600);
    stats_.SetAchievement("SLIDE_10");
    stats_.StoreStats();
    // A store concerns no single name, so its line ends after the space.
    EXPECT_EQ(seen, (std::vector<std::string>{"set CRASHES 10", "progress LOOK_NOHANDS 10/100",
                                              "set GRIND 26.000000", "upload Longest Boardslide 2600",
                                              "unlock SLIDE_10", "store "}));
}

TEST_F(UserStatsTest, StoredStatisticsAndUnlocksSurviveARestart) {
    const std::string folder = (root_ / "data").string();
    {
        // The inner scope destroys this service before the folder is opened again, as a restart
        // would. The two clocks differ, so an unlock time shows which session set it.
        auto service = LocalStatsService::Open(folder, Declared(), [] { return int64_t{1800000000}; });
        ASSERT_TRUE(service->IsPersistent());
        service->SetInt("CRASHES", 42);
        service->SetFloat("GRIND", 10.5f);
        service->SetAchievement("SLIDE_10");
        ASSERT_TRUE(service->Store());
        // Set but never stored: not kept.
        service->SetInt("CRASHES", 43);
        service->SetAchievement("AIR_360");
        // Unlike the two changes before it, an uploaded score is kept without a call to Store:
        // 1050 is read back below.
        service->UploadKeepBest(service->FindLeaderboard("Longest Boardslide"), 1050);
    }
    EXPECT_TRUE(fs::exists(root_ / "data" / "stats.db"));
    auto service = LocalStatsService::Open(folder, Declared(), [] { return int64_t{1900000000}; });
    int crashes = 0, best = 0;
    float grind = 0.0f;
    // Each flag starts as the opposite of what is expected, so an answer that was never written
    // would show.
    bool slide = false, air = true;
    int64_t at = 0;
    EXPECT_TRUE(service->GetInt("CRASHES", crashes));
    EXPECT_EQ(crashes, 42) << "only a stored value is kept";
    EXPECT_TRUE(service->GetFloat("GRIND", grind));
    EXPECT_FLOAT_EQ(grind, 10.5f);
    service->GetAchievement("SLIDE_10", slide);
    service->GetAchievement("AIR_360", air);
    EXPECT_TRUE(slide);
    EXPECT_FALSE(air);
    ASSERT_TRUE(service->UnlockTime("SLIDE_10", at));
    EXPECT_EQ(at, 1800000000);
    // Unlocking again keeps the first time.
    service->SetAchievement("SLIDE_10");
    // This session's clock says 1900000000, so a time written anew would differ from the
    // 1800000000 expected.
    service->Store();
    service->UnlockTime("SLIDE_10", at);
    EXPECT_EQ(at, 1800000000);
    ASSERT_TRUE(service->BestScore("Longest Boardslide", best));
    EXPECT_EQ(best, 1050);
}

TEST_F(UserStatsTest, ABrokenFileIsKeptAsideWithAWarningNamingIt) {
    fs::create_directories(root_ / "data");
    const fs::path db = root_ / "data" / "stats.db";
    // The stream is a temporary, closed at the end of this statement, so all 4096 bytes are in the
    // file before the service opens it.
    std::ofstream(db, std::ios::binary) << std::string(4096, 'x');
    ScopedLogCapture capture;
    auto service = LocalStatsService::Open((root_ / "data").string(), Declared());
    bool warned = false;
    // rfind with position 0 tests only how the text begins, so the wording after "is damaged" may
    // change freely.
    for (const auto& entry : capture.entries())
        warned |= entry.level == LogLevel::Warning &&
                  entry.text.rfind("stats: '" + db.string() + "' is damaged", 0) == 0;
    EXPECT_TRUE(warned);
    EXPECT_TRUE(fs::exists(db.string() + ".corrupt-1")) << "the damaged file is not lost";
    // With the damaged file set aside, the service must still take and store values.
    service->SetInt("CRASHES", 1);
    EXPECT_TRUE(service->Store());
    int crashes = 0;
    EXPECT_TRUE(service->GetInt("CRASHES", crashes));
    EXPECT_EQ(crashes, 1);
}

} // namespace
} // namespace kt
