#include "app/ride/RideLoop.h"
#include "app/ride/TempDir.h"
#include "app/stamp/ReplayStamp.h"
#include "engine/runtime/Engine.h"
#include "engine/services/ReplayRequests.h"
#include "game/replay/ReplayLibrary.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace kt {
namespace {

namespace fs = std::filesystem;

const std::string kScripts = std::string(KICKTURN_CONTENT_DIR) + "/scripts/";

// A crash in a level, then a click on the level-failed page's Replay button: where the program can open
// the viewer, the button asks it for the scene's current attempt; where it cannot (headless), the same
// click plays and asks nothing.
TEST(ReplayButton, TheFailedPageAsksForTheAttemptWhereAViewerCanOpen) {
    std::ifstream in(kScripts + "park_crash.json");
    nlohmann::json script = nlohmann::json::parse(in);
    script["segments"].push_back({{"ticks", 2}, {"click", "Level HUD/LF/Panel/Btn_Replay"}});
    TempDir folder("kickturn-replay-button");
    const std::string path = folder.path() + "/crash_then_replay.json";
    std::ofstream(path) << script.dump();

    for (const bool available : {true, false}) {
        SCOPED_TRACE(available);
        RideOptions options;
        options.scene = "Park";
        options.script = path;
        RideLoop ride(options);
        ASSERT_TRUE(ride.CheckOutputs() && ride.Start());
        ReplayRequests& requests = ride.engine().Service<ReplayRequests>();
        if (available) requests.folder = folder.path() + "/replays";
        ASSERT_TRUE(ride.Load());
        bool stepped = true;
        while (ride.Continues() && stepped)
            stepped = ride.Step(0.0);
        EXPECT_TRUE(stepped);
        const auto request = requests.Take();
        ASSERT_EQ(request.has_value(), available);
        if (available) {
            EXPECT_EQ(request->scene, "Park");
            EXPECT_EQ(request->file, "");
            EXPECT_EQ(request->from, "level");
        }
        ride.Finish();
    }
}

void WriteReplay(const fs::path& file, const nlohmann::json& replay) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << nlohmann::json{{"segments", nlohmann::json::array()}, {"replay", replay}}.dump();
}

// A scene's replays: best first, then attempts newest first by their counter (not by what they say of
// themselves); a file that is no replay, or another file, is left out; stale ones are marked.
TEST(ReplayLibrary, ListsBestFirstThenNewestAndMarksStale) {
    TempDir data("kickturn-replay-library");
    const fs::path park = fs::path(data.path()) / "Park";
    const ReplayStamp current{kReplayRulesVersion, ContentHash(KICKTURN_CONTENT_DIR, "Park")};
    const nlohmann::json stamped{{"scene", "Park"}, {"rules", current.rules}, {"content", current.content}};
    auto with = [&](nlohmann::json extra) {
        nlohmann::json r = stamped;
        r.update(extra);
        return r;
    };
    WriteReplay(park / "attempt-000009.json", with({{"attempt", 9}, {"seconds", 4.5}}));
    WriteReplay(park / "attempt-000010.json", with({{"attempt", 1}})); // the counter wins
    WriteReplay(park / "best.json", with({{"attempt", 9}, {"completed", true}, {"seconds", 4.5}}));
    WriteReplay(park / "attempt-000002.json", {{"scene", "Park"}, {"attempt", 2}}); // no stamp
    std::ofstream(park / "attempt-000003.json") << "not json";
    std::ofstream(park / "notes.json") << "{}";

    const auto entries =
        ListReplays(data.path(), "Park", [&](const std::string& file, const std::string& scene) {
            return IsStaleFile(file, scene, current);
        });
    ASSERT_EQ(entries.size(), 4u);
    struct Want {
        bool best;
        int attempt;
        bool stale;
    };
    const Want wants[] = {{true, 9, false}, {false, 10, false}, {false, 9, false}, {false, 2, true}};
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(entries[i].path);
        EXPECT_EQ(entries[i].best, wants[i].best);
        EXPECT_EQ(entries[i].attempt, wants[i].attempt);
        EXPECT_EQ(entries[i].stale, wants[i].stale);
    }
    EXPECT_TRUE(entries[0].completed);
    EXPECT_DOUBLE_EQ(entries[0].seconds, 4.5);
    EXPECT_EQ(NewestAttempt(data.path(), "Park"), (park / "attempt-000010.json").string());
    EXPECT_EQ(NewestAttempt(data.path(), "BowlPark"), "");
}

} // namespace
} // namespace kt
