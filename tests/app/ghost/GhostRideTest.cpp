// Ghosts through the real binary: a ghost replays its ride exactly, and a level picks its kept best
// run as the ghost unless the setting or the stamp rules it out.
#include "app/GameProcess.h"
#include "app/ghost/KeptBest.h"
#include "app/sim/SimRunner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kt {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::RunProgram;

const std::string kBinary = KICKTURN_BINARY;
const std::string kContent = KICKTURN_CONTENT_DIR;

class GhostRide : public ::testing::Test {
public:
    void SetUp() override {
        dir_ = fs::path(testing::TempDir()) / ("kickturn-ghost-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // Rides `script` in Park; the trace's lines.
    std::string Sim(const std::string& script, std::vector<std::string> extra, const std::string& name) {
        std::vector<std::string> argv = {kBinary,   "sim",  "--scene", "Park",
                                         "--input", script, "--trace", Path(name + ".jsonl")};
        argv.insert(argv.end(), extra.begin(), extra.end());
        EXPECT_EQ(RunProgram(argv, {}, Path(name + ".out"), std::chrono::seconds(120)), 0)
            << ReadFile(Path(name + ".out"));
        return Path(name + ".jsonl");
    }

private:
    fs::path dir_;
};

// A ride with airs and a 540, and one that crashes (the ragdoll throws the body): with itself as the
// ghost, every frame's ghost line carries the rider line's fields, and the rest of the trace is the
// ride's own.
TEST_F(GhostRide, AGhostReplaysItsRideFrameByFrame) {
    for (const char* name : {"park_halfpipe_airs", "park_crash"}) {
        SCOPED_TRACE(name);
        const std::string script = kContent + "/scripts/" + name + ".json";
        const std::string alone = Sim(script, {}, std::string(name) + "-alone");
        const std::string ghosted = Sim(script, {"--ghost", script}, std::string(name) + "-ghost");

        const auto riders = test::TraceLines(alone, "rider");
        const auto ghosts = test::TraceLines(ghosted, "ghost");
        ASSERT_GT(riders.size(), 100u);
        ASSERT_EQ(ghosts.size(), riders.size());
        for (size_t i = 0; i < riders.size(); ++i) {
            nlohmann::json expected = riders[i];
            expected["kind"] = "ghost";
            ASSERT_EQ(ghosts[i], expected) << "frame " << riders[i]["frame"];
        }
        // A ghost line follows its frame's rider line; nothing else changes.
        std::vector<nlohmann::json> rest;
        const auto all = test::TraceLines(ghosted);
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i]["kind"] != "ghost") {
                rest.push_back(all[i]);
                continue;
            }
            ASSERT_GT(i, 0u);
            EXPECT_EQ(all[i - 1]["kind"], "rider");
            EXPECT_EQ(all[i - 1]["frame"], all[i]["frame"]);
        }
        EXPECT_EQ(rest, test::TraceLines(alone));
    }
}

// The level's kept best run rides unless "Ghosts" is 0 or its stamp is for another scene; a broken
// best run is a warning, never a failed ride.
TEST_F(GhostRide, ALevelRidesWithItsBestRunUnlessTurnedOffOrStale) {
    const std::string ride = kContent + "/scripts/park_halfpipe_airs.json";
    const nlohmann::json script = nlohmann::json::parse(ReadFile(ride));
    struct Case {
        const char* name;
        nlohmann::json best; // null: no file
        nlohmann::json settings;
        bool ghost;
        const char* warning;
    };
    // A best run is kept with the stamp of the build that rode it.
    nlohmann::json kept = script;
    kept["replay"] = {
        {"scene", "Park"}, {"rules", kReplayRulesVersion}, {"content", ContentHash(kContent, "Park")}};
    nlohmann::json otherContent = kept;
    otherContent["replay"]["content"] = "0123456789abcdef";
    nlohmann::json otherScene = kept;
    otherScene["replay"]["scene"] = "BowlPark";
    const std::vector<Case> cases = {
        {"none kept", nullptr, nlohmann::json::object(), false, nullptr},
        {"kept", kept, nlohmann::json::object(), true, nullptr},
        {"switched off", kept, {{"Ghosts", 0}}, false, nullptr},
        {"other content", otherContent, nlohmann::json::object(), false, nullptr},
        {"other scene", otherScene, nlohmann::json::object(), false, nullptr},
        {"no stamp", script, nlohmann::json::object(), false, nullptr},
        {"not a ride",
         {{"segments", "many"}, {"replay", kept["replay"]}},
         nlohmann::json::object(),
         false,
         "the ghost's ride did not run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path data = Path(std::string("data-") + c.name);
        fs::create_directories(data / "replays" / "Park");
        if (!c.best.is_null()) std::ofstream(data / "replays" / "Park" / "best.json") << c.best.dump();
        nlohmann::json rider = script;
        rider["settings"] = c.settings;
        const std::string riderPath = Path(std::string("rider-") + c.name + ".json");
        std::ofstream(riderPath) << rider.dump();
        const std::string trace = Sim(riderPath, {"--data-dir", data.string()}, c.name);
        EXPECT_EQ(!test::TraceLines(trace, "ghost").empty(), c.ghost);
        if (c.warning) {
            bool said = false;
            for (const auto& line : test::TraceLines(trace, "log"))
                said |= line["level"] == "warning" &&
                        line["text"].get<std::string>().find(c.warning) != std::string::npos;
            EXPECT_TRUE(said) << ReadFile(trace);
        }
    }
}

// The switch on the settings page hides the ghost from the frame it goes off until it comes back on; a
// ghost asked for with --ghost rides whatever the switch says.
TEST_F(GhostRide, TheSwitchHidesTheLevelsGhostAtOnce) {
    const std::string ride = kContent + "/scripts/park_halfpipe_airs.json";
    const fs::path data = Path("data");
    test::KeepAsBest(ride, data, "Park");
    nlohmann::json rider = {{"segments", nlohmann::json::array({
                                             {{"ticks", 20}},
                                             {{"ticks", 5}, {"click", "Settings/Opener/Gear"}},
                                             {{"ticks", 5}, {"click", "Settings/Page/Panel/Ghosts"}},
                                             {{"ticks", 5}, {"click", "Settings/Page/Panel/Close"}},
                                             {{"ticks", 20}},
                                             {{"ticks", 5}, {"click", "Settings/Opener/Gear"}},
                                             {{"ticks", 5}, {"click", "Settings/Page/Panel/Ghosts"}},
                                             {{"ticks", 5}, {"click", "Settings/Page/Panel/Close"}},
                                             {{"ticks", 20}},
                                         })}};
    std::ofstream(Path("switch.json")) << rider.dump();
    std::vector<long long> ghostFrames, switched;
    long long frames = 0;
    for (const auto& line :
         test::TraceLines(Sim(Path("switch.json"), {"--data-dir", data.string()}, "switch"))) {
        if (line["kind"] == "rider") ++frames;
        if (line["kind"] == "ghost") ghostFrames.push_back(line["frame"]);
        if (line["kind"] == "setting" && line["key"] == "Ghosts") switched.push_back(line["frame"]);
    }
    ASSERT_EQ(switched.size(), 2u);
    const auto shownIn = [&](long long from, long long to) {
        return std::count_if(ghostFrames.begin(), ghostFrames.end(),
                             [&](long long f) { return f >= from && f < to; });
    };
    EXPECT_EQ(shownIn(0, switched[0]), switched[0]); // every frame before the switch
    EXPECT_EQ(shownIn(switched[0], switched[1]), 0);
    EXPECT_EQ(shownIn(switched[1], frames), frames - switched[1]); // to the ride's last frame

    // Off in the store, and the same ride as --ghost: shown all along.
    rider["settings"] = {{"Ghosts", 0}};
    std::ofstream(Path("off.json")) << rider.dump();
    const std::string trace = Sim(Path("off.json"), {"--data-dir", Path("data-off"), "--ghost", ride}, "off");
    EXPECT_EQ(test::TraceLines(trace, "ghost").size(), static_cast<size_t>(frames));
}

TEST_F(GhostRide, ABadGhostScriptIsRefusedBeforeTheRide) {
    std::ofstream(Path("bad.json")) << R"({"segments": [{"ticks": 1, "hold": ["Fly"]}]})";
    const int code = RunProgram({kBinary, "sim", "--scene", "Park", "--input",
                                 kContent + "/scripts/park_crash.json", "--ghost", Path("bad.json")},
                                {}, Path("out.txt"));
    EXPECT_EQ(code, 2);
    const std::string said = ReadFile(Path("out.txt"));
    EXPECT_NE(said.find(Path("bad.json")), std::string::npos) << said;
    EXPECT_NE(said.find("Fly"), std::string::npos) << said;
}

// A ride loop inside another program (this test binary) never starts that program as a ghost's run:
// the best run is a warning and the ride goes on.
TEST_F(GhostRide, OnlyTheGameProgramRidesGhosts) {
    const std::string ride = kContent + "/scripts/park_crash.json";
    const fs::path data = Path("data");
    test::KeepAsBest(ride, data, "Park");
    ASSERT_EQ(RunSim(SimOptions{"Park", ride, Path("in.jsonl"), data.string()}), 0);
    EXPECT_TRUE(test::TraceLines(Path("in.jsonl"), "ghost").empty());
    bool said = false;
    for (const auto& line : test::TraceLines(Path("in.jsonl"), "log"))
        said |= line["text"].get<std::string>().find("no game program") != std::string::npos;
    EXPECT_TRUE(said);
}

} // namespace
} // namespace kt
