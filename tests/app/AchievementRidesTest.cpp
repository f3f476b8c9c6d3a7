// Scripted rides of the game binary's headless runner that earn achievements and keep statistics in the
// data folder's "stats.db": each ride is run twice, in folders of its own, and must unlock the same
// achievements on the same frames; a crash count must carry over from one run (one process) to the next
// on the same folder.
#include "app/GameProcess.h"
#include "engine/services/LocalStatsService.h"
#include "game/presentation/achievements/AchievementCatalog.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace kt {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

const std::string kBinary = KICKTURN_BINARY;
const std::string kScripts = std::string(KICKTURN_CONTENT_DIR) + "/scripts/";

class AchievementRides : public ::testing::Test {
public:
    void SetUp() override {
        dir_ =
            fs::path(testing::TempDir()) / ("kickturn-achievements-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Rides `script` in `scene` with the data folder `data` (under the test's folder); the trace's
    // "stat" lines in order.
    std::vector<Json> Ride(const std::string& scene, const std::string& script, const std::string& data) {
        const std::string trace = (dir_ / (data + ".jsonl")).string();
        const std::string log = (dir_ / (data + ".log")).string();
        const int code = test::RunProgram({kBinary, "sim", "--scene", scene, "--input", kScripts + script,
                                           "--trace", trace, "--data-dir", Folder(data)},
                                          {}, log, std::chrono::seconds(60));
        EXPECT_EQ(code, 0) << test::ReadFile(log);
        return test::TraceLines(trace, "stat");
    }

    std::string Folder(const std::string& data) const { return (dir_ / data).string(); }

    // The statistics file a ride left, opened as the game opens it.
    std::unique_ptr<LocalStatsService> Stored(const std::string& data) const {
        return LocalStatsService::Open(
            Folder(data),
            AchievementCatalog::Load(KICKTURN_CONTENT_DIR "/achievements.json", "achievements.json")
                .value()
                .Declaration(),
            [] { return int64_t{0}; });
    }

private:
    fs::path dir_;
};

// The frames of the unlock lines of `id`.
std::vector<int> UnlockFrames(const std::vector<Json>& stats, const std::string& id) {
    std::vector<int> frames;
    for (const Json& j : stats)
        if (j["op"] == "unlock" && j["name"] == id) frames.push_back(j["frame"]);
    return frames;
}

TEST_F(AchievementRides, UnlockTheirAchievementsInTheFileOnTheSameFramesEveryRun) {
    struct Case {
        const char* scene;
        const char* script;
        std::vector<std::string> unlocked;
        std::vector<std::string> locked;
        float grind; // the least "GRIND" the ride must leave
    };
    const std::vector<Case> cases = {
        // A 360 landed in the deep bowl, then the coping ground for 11 m.
        {"BowlPark",
         "achievements_ride.json",
         {"AIR_360", "SLIDE_10"},
         {"AIR_540", "AIR_720", "SLIDE_18"},
         10.0f},
        // A pumped drop-in onto the plaza's long rail, ground to its end.
        {"Plaza", "plaza_long_rail.json", {"SLIDE_10", "SLIDE_18", "SLIDE_25"}, {}, 25.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const std::string name = fs::path(c.script).stem().string();
        const std::vector<Json> first = Ride(c.scene, c.script, name + "-1");
        const std::vector<Json> second = Ride(c.scene, c.script, name + "-2");
        EXPECT_EQ(first, second) << "the stat lines differ between two runs";
        for (const char* data : {"-1", "-2"}) {
            SCOPED_TRACE(data);
            const auto stored = Stored(name + data);
            for (const std::string& id : c.unlocked) {
                bool unlocked = false;
                EXPECT_TRUE(stored->GetAchievement(id, unlocked));
                EXPECT_TRUE(unlocked) << id;
            }
            for (const std::string& id : c.locked) {
                bool unlocked = true;
                EXPECT_TRUE(stored->GetAchievement(id, unlocked)) << id;
                EXPECT_FALSE(unlocked) << id;
            }
            float grind = 0.0f;
            EXPECT_TRUE(stored->GetFloat("GRIND", grind));
            EXPECT_GE(grind, c.grind);
            int best = 0;
            EXPECT_TRUE(stored->BestScore("Longest Boardslide", best));
            EXPECT_EQ(best, static_cast<int>(std::lround(grind * 100.0f)));
        }
        // Each unlock is sent once, and no ride ends in a crash.
        for (const std::string& id : c.unlocked)
            EXPECT_EQ(UnlockFrames(first, id).size(), 1u) << id;
        for (const Json& j : first)
            EXPECT_NE(j.value("name", ""), "CRASHES") << j.dump();
    }
}

TEST_F(AchievementRides, TheCrashCountSurvivesARestart) {
    // Each run crashes once; the second process reads the first one's count before it adds its own.
    const std::vector<Json> first = Ride("BowlPark", "achievements_crash.json", "data");
    const std::vector<Json> second = Ride("BowlPark", "achievements_crash.json", "data");
    const auto crashes = [](const std::vector<Json>& stats) {
        std::vector<int> values;
        for (const Json& j : stats)
            if (j["op"] == "set" && j["name"] == "CRASHES") values.push_back(j["value"]);
        return values;
    };
    EXPECT_EQ(crashes(first), std::vector<int>{1});
    EXPECT_EQ(crashes(second), std::vector<int>{2});
    int stored = 0;
    EXPECT_TRUE(Stored("data")->GetInt("CRASHES", stored));
    EXPECT_EQ(stored, 2);
}

} // namespace
} // namespace kt
