// Attempts at a level kept by the runner, played again alone, and a replays folder that cannot be
// written.
#include "app/GameProcess.h"
#include "app/ride/TempDir.h"
#include "app/sim/SimRunner.h"
#include "engine/services/SettingsStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kt {
namespace {

namespace fs = std::filesystem;

const std::string kScripts = std::string(KICKTURN_CONTENT_DIR) + "/scripts/";

std::vector<nlohmann::json> ReadTrace(const fs::path& path) { return test::TraceLines(path.string()); }

// The rider lines after `afterFrame`, without their frame numbers.
std::vector<nlohmann::json> RiderLines(const std::vector<nlohmann::json>& trace, long long afterFrame) {
    std::vector<nlohmann::json> riders;
    for (nlohmann::json line : trace)
        if (line["kind"] == "rider" && line["frame"].get<long long>() > afterFrame) {
            line.erase("frame");
            riders.push_back(line);
        }
    return riders;
}

nlohmann::json ReadJson(const fs::path& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

// Rides a kept attempt alone: its rider lines equal those of the run it was kept from, from the frame
// after its scene's load on.
void ExpectRidesAlone(const fs::path& attempt, const std::vector<nlohmann::json>& run, long long loadedAt,
                      const fs::path& trace) {
    ASSERT_EQ(RunSim({"Park", attempt.string(), trace.string(), {}}), 0);
    const std::vector<nlohmann::json> again = RiderLines(ReadTrace(trace), -1);
    const std::vector<nlohmann::json> first = RiderLines(run, loadedAt);
    ASSERT_GE(again.size(), 500u);
    ASSERT_GE(first.size(), again.size());
    for (size_t i = 0; i < again.size(); ++i)
        ASSERT_EQ(again[i], first[i]) << "frame " << i << " of the attempt";
}

// The start screen, the menu, the loading scene, level 1 ridden to its target and left by the result
// page's Next, then the menu again: one attempt, ridden after 476 frames of other scenes.
TEST(AttemptReplays, AnAttemptRiddenMidRunRidesTheSameAlone) {
    TempDir dir("kickturn-attempts");
    const fs::path data = fs::path(dir.path()) / "data";
    const fs::path whole = fs::path(dir.path()) / "whole.jsonl", alone = fs::path(dir.path()) / "alone.jsonl";
    ASSERT_EQ(RunSim({"Start", kScripts + "playthrough_clicks.json", whole.string(), data.string()}), 0);

    // Only the level keeps attempts; its one attempt completed and is the best run.
    std::vector<std::string> folders;
    for (const auto& entry : fs::directory_iterator(data / "replays"))
        folders.push_back(entry.path().filename().string());
    EXPECT_EQ(folders, std::vector<std::string>{"Park"});
    const fs::path attempt = data / "replays/Park/attempt-000001.json";
    const nlohmann::json script = ReadJson(attempt);
    const nlohmann::json& replay = script["replay"];
    EXPECT_EQ(replay["scene"], "Park");
    EXPECT_EQ(replay["attempt"], 1);
    EXPECT_EQ(replay["completed"], true);
    EXPECT_EQ(ReadJson(data / "replays/Park/best.json"), script);

    const std::vector<nlohmann::json> trace = ReadTrace(whole);
    long long loadedAt = -1, leftAt = -1;
    for (const nlohmann::json& line : trace)
        if (line["kind"] == "scene") {
            if (line["name"] == "Park") loadedAt = line["frame"];
            if (line["name"] == "LoadingScene" && loadedAt >= 0 && leftAt < 0) leftAt = line["frame"];
        }
    ASSERT_GT(loadedAt, 0);
    // From the frame after the load up to and including the one that switched away.
    EXPECT_EQ(replay["frames"], leftAt - loadedAt);
    // The level completes 1.5 s after the third trick, whose line gives its frame.
    long long target = -1;
    for (const nlohmann::json& line : trace)
        if (line["kind"] == "log" && line["text"] == "---- PerformedCount LC = 3") target = line["frame"];
    ASSERT_GT(target, loadedAt);
    EXPECT_NEAR(replay["seconds"].get<double>(), (target - loadedAt) / 60.0 + 1.5, 1.5 / 60.0);

    ExpectRidesAlone(attempt, trace, loadedAt, alone);
}

// Menus at 60 frames a second, then in level 1 a grab held into the landing at 50, in hardcore mode:
// an attempt that fails with a crash, whose settings and mixed frame times ride again alone.
TEST(AttemptReplays, AFailedAttemptWithACrashRidesTheSameAlone) {
    TempDir dir("kickturn-attempts");
    const fs::path data = fs::path(dir.path()) / "data";
    const fs::path whole = fs::path(dir.path()) / "whole.jsonl", alone = fs::path(dir.path()) / "alone.jsonl";
    nlohmann::json run = ReadJson(kScripts + "playthrough_clicks.json");
    const nlohmann::json crash = ReadJson(kScripts + "park_crash.json");
    run["segments"].erase(run["segments"].begin() + 9, run["segments"].end()); // up to level 1's load
    for (nlohmann::json segment : crash["segments"]) {
        segment["dt"] = crash["dt"];
        run["segments"].push_back(segment);
    }
    run["settings"].update(crash["settings"]);
    const fs::path script = fs::path(dir.path()) / "run.json";
    std::ofstream(script) << run.dump();
    ASSERT_EQ(RunSim({"Start", script.string(), whole.string(), data.string()}), 0);

    const std::vector<nlohmann::json> trace = ReadTrace(whole);
    long long loadedAt = -1;
    bool crashed = false;
    for (const nlohmann::json& line : trace) {
        if (line["kind"] == "scene" && line["name"] == "Park") loadedAt = line["frame"];
        crashed = crashed || (line["kind"] == "rider" && line["state"] == "Crashed");
    }
    ASSERT_GT(loadedAt, 0);
    const fs::path attempt = data / "replays/Park/attempt-000001.json";
    const nlohmann::json kept = ReadJson(attempt);
    EXPECT_EQ(kept["replay"]["completed"], false);
    EXPECT_EQ(kept["settings"]["Hardcore"], 1);
    EXPECT_FALSE(fs::exists(data / "replays/Park/best.json"));
    ExpectRidesAlone(attempt, trace, loadedAt, alone);
    EXPECT_TRUE(crashed) << "the ride should crash";
}

// A scene folder that cannot be made (a file stands there): the ride, its settings and its progress
// go on as ever; only the replay is lost, said once on standard error.
TEST(AttemptReplays, AnUnwritableReplaysFolderLosesTheReplayOnly) {
    TempDir dir("kickturn-attempts");
    const fs::path data = fs::path(dir.path()) / "data";
    fs::create_directories(data / "replays");
    std::ofstream(data / "replays/Park") << "in the way";
    testing::internal::CaptureStderr();
    const int exit = RunSim({"Start", kScripts + "playthrough_clicks.json", {}, data.string()});
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(exit, 0);
    EXPECT_NE(errors.find("replays: cannot make"), std::string::npos) << errors;
    EXPECT_NE(errors.find("the replay is lost"), std::string::npos) << errors;
    const auto settings = SettingsStore::Open(data.string());
    EXPECT_EQ(settings->GetInt("UnlockedLevels"), 2);
    EXPECT_EQ(settings->GetInt("SelectedLevel"), 1);
}

} // namespace
} // namespace kt
