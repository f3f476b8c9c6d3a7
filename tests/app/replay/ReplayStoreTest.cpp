// The kept replays of a data folder: the bound, the best run, the stamp that makes a replay stale, and
// a disk that fills up.
#include "app/replay/ReplayStore.h"
#include "app/ride/TempDir.h"
#include "game/replay/ReplayLibrary.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kt {
namespace {

namespace fs = std::filesystem;

const std::string kContent = KICKTURN_CONTENT_DIR;

// An attempt at "Park" of `frames` frames with times that differ, as the window's do.
KeptAttempt Attempt(bool completed, double seconds, int frames = 3) {
    KeptAttempt attempt;
    attempt.scene = "Park";
    attempt.contentDir = kContent;
    attempt.completed = completed;
    attempt.seconds = seconds;
    attempt.frames = frames;
    for (int i = 0; i < frames; ++i)
        attempt.input.AddFrame(0.016 + i * 1e-7, FrameInput{.held = {"Pump"}, .axes = {{"Steer", 0.5f}}});
    return attempt;
}

nlohmann::json ReadJson(const fs::path& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Park's replays as the menus list them, stale against `stamp`.
std::vector<ReplayEntry> Listed(const std::string& folder, const ReplayStamp& stamp) {
    return ListReplays(folder, "Park", [&](const std::string& path, const std::string& scene) {
        return IsStale(ReadJson(path), scene, stamp);
    });
}

TEST(ReplayStore, KeepsTheNewestTenAndTheFastestCompletedApart) {
    TempDir dir("kickturn-replays");
    const ReplayStamp stamp{kReplayRulesVersion, ContentHash(kContent, "Park")};
    {
        ReplayStore store(dir.path());
        // Attempt 2 is the fastest completion; 5 completes slower, the rest fail (with fewer seconds).
        for (int i = 1; i <= 11; ++i)
            store.Keep(Attempt(i == 2 || i == 5, i == 2 ? 30.0 : i == 5 ? 40.0 : 3.0));
    }
    const fs::path park = fs::path(dir.path()) / "Park";
    std::vector<std::string> expected;
    for (int i = 3; i <= 11; ++i)
        expected.push_back("attempt-0000" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".json");
    expected.insert(expected.begin(), "attempt-000002.json");
    expected.push_back("best.json");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(park), expected); // attempt 1 dropped, no temporary file left
    const nlohmann::json best = ReadJson(park / "best.json");
    EXPECT_EQ(best, ReadJson(park / "attempt-000002.json"));
    EXPECT_EQ(best["replay"]["seconds"], 30.0);

    // One more: attempt 2 goes; its copy stays the best and is listed in its place.
    {
        ReplayStore store(dir.path());
        store.Keep(Attempt(false, 1.0));
    }
    EXPECT_FALSE(fs::exists(park / "attempt-000002.json"));
    const std::vector<ReplayEntry> list = Listed(dir.path(), stamp);
    ASSERT_EQ(list.size(), 11u); // best.json first, then the ten attempts, newest first
    EXPECT_TRUE(list.front().best);
    EXPECT_EQ(list.front().attempt, 2);
    EXPECT_EQ(list.front().path, (park / "best.json").string());
    EXPECT_TRUE(list.front().completed);
    EXPECT_EQ(list[1].attempt, 12);
    for (size_t i = 1; i < list.size(); ++i) {
        if (i + 1 < list.size()) EXPECT_GT(list[i].attempt, list[i + 1].attempt);
        EXPECT_FALSE(list[i].best);
        EXPECT_FALSE(list[i].stale);
        EXPECT_EQ(list[i].completed, list[i].attempt == 5);
    }

    // A faster completion takes best.json; numbering goes on past the best copy's.
    {
        ReplayStore store(dir.path());
        store.Keep(Attempt(true, 29.5));
    }
    EXPECT_EQ(ReadJson(park / "best.json")["replay"]["attempt"], 13);
    const std::vector<ReplayEntry> after = Listed(dir.path(), stamp);
    EXPECT_TRUE(after.front().best);
    EXPECT_EQ(after.front().attempt, 13);
}

TEST(ReplayStore, AReplayOfOtherRulesOrContentIsStale) {
    TempDir dir("kickturn-replays");
    {
        ReplayStore store(dir.path());
        store.Keep(Attempt(true, 20.0));
    }
    const nlohmann::json script = ReadJson(fs::path(dir.path()) / "Park/attempt-000001.json");
    const ReplayStamp current{kReplayRulesVersion, ContentHash(kContent, "Park")};
    ASSERT_EQ(script["replay"]["content"], current.content);
    ASSERT_EQ(current.content.size(), 16u);

    struct Case {
        const char* what;
        ReplayStamp stamp;
        std::string scene;
        bool stale;
    };
    const Case cases[] = {{"this build", current, "Park", false},
                          {"other rules", {kReplayRulesVersion + 1, current.content}, "Park", true},
                          {"other content", {kReplayRulesVersion, "0123456789abcdef"}, "Park", true},
                          {"another scene", current, "BowlPark", true}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsStale(script, c.scene, c.stamp), c.stale) << c.what;
        const std::vector<ReplayEntry> list = Listed(dir.path(), c.stamp);
        ASSERT_EQ(list.size(), 2u); // the attempt and its best.json copy
        for (const ReplayEntry& entry : list)
            EXPECT_EQ(entry.stale, c.scene == "Park" && c.stale) << c.what;
    }
    nlohmann::json unstamped = script;
    unstamped.erase("replay");
    EXPECT_TRUE(IsStale(unstamped, "Park", current));
}

// Copies of the content, each with one file a line longer: what the park reads changes its hash, a
// scene it does not read leaves it. (Hashes are worked out once per folder: each change gets its own.)
TEST(ReplayStore, TheContentHashFollowsWhatTheSceneReads) {
    const std::string park = ContentHash(kContent, "Park");
    EXPECT_NE(park, ContentHash(kContent, "BowlPark"));
    const struct {
        const char* file;
        bool changes;
    } cases[] = {{nullptr, false},
                 {"scenes/Demo.json", false},
                 {"scenes/Park.json", true},
                 {"templates/rider.json", true},     // named by the scene
                 {"animation/clips/Air.json", true}, // named by the rider's animation controller
                 {"parks/Park.json", true},
                 {"input/actions.json", true},
                 {"physics.json", true}};
    for (const auto& c : cases) {
        TempDir copy("kickturn-content");
        fs::copy(kContent, copy.path(), fs::copy_options::recursive);
        if (c.file) std::ofstream(fs::path(copy.path()) / c.file, std::ios::app) << "\n";
        EXPECT_EQ(ContentHash(copy.path(), "Park") != park, c.changes) << (c.file ? c.file : "no change");
    }
}

// A disk that fills up (a file size limit in a child; the signal it raises ignored, as a full disk
// raises none): the attempt is lost whole, nothing half written is left, and the next one that fits
// is written.
TEST(ReplayStore, AFullDiskLosesTheReplayAndLeavesNothingHalfWritten) {
    TempDir dir("kickturn-replays");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16 * 1024, 16 * 1024};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(10);
        ReplayStore store(dir.path());
        store.Keep(Attempt(true, 20.0, 3600)); // a minute at 60 frames a second: far above the limit
        store.Flush();
        if (store.losses() != 1) _exit(11);
        store.Keep(Attempt(false, 2.0));
        store.Flush();
        _exit(store.losses() == 1 ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The lost attempt's number is taken again by the one that was written.
    EXPECT_EQ(Names(fs::path(dir.path()) / "Park"), std::vector<std::string>{"attempt-000001.json"});
    EXPECT_EQ(ReadJson(fs::path(dir.path()) / "Park/attempt-000001.json")["replay"]["completed"], false);
}

} // namespace
} // namespace kt
