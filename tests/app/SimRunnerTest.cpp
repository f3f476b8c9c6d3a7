/*
 * Runs short scripted rides through RunSim inside the test process and checks the exit code, the
 * trace and what stays in the data directory. The fixture supplies a scratch directory, writes
 * scripts and small scenes there and reads traces back, one JSON object to a line. Two components
 * registered here serve as scene content: one quits the engine after a set number of updates, the
 * other turns button calls into log lines, setting writes or statistics. Expected frame numbers
 * come from adding up the ticks of a script's segments, counting from 0.
 */
#include "app/sim/SimRunner.h"
#include "engine/core/Component.h"
#include "engine/input/Input.h"
#include "engine/input/Player.h"
#include "engine/platform/Platform.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/LocalStatsService.h"
#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"
#include "engine/services/UserStats.h"
#include "game/presentation/achievements/AchievementCatalog.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace kt {
namespace {

namespace fs = std::filesystem;

const std::string kData = KICKTURN_TEST_DATA;

// Says each update, and asks the engine to quit at its `quitAfter`th.
class QuitsAfterUpdates : public Component {
public:
    int quitAfter = 1;
    void Update() override {
        // Logged before the quit check, so the update that asks to quit still leaves its line in
        // the trace.
        Log::Info("update ", ++updates_);
        if (updates_ == quitAfter) Engine::Current().Quit();
    }

private:
    int updates_ = 0;
};
// Registration lets a scene file name the component by type and fill quitAfter from its "fields",
// as the quit test does with 5.
KT_COMPONENT(QuitsAfterUpdates) { t.Field("quitAfter", &QuitsAfterUpdates::quitAfter); }

// The menu scene's target: says what its controls call, and the P key's edges.
class RideMenuProbe : public Component {
public:
    void Say(int n) { Log::Info("said ", n); }
    void Load(const std::string& scene) { SceneManager::LoadScene(scene); }
    // Writes -1 when player 0 has no last active controller, so a missing device gives a readable
    // line instead of a null dereference.
    void Devices() {
        const auto controller = Input::GetPlayer(0).GetLastActiveController();
        Log::Info("touch ", Engine::Current().Service<Platform>().touchInput ? "on" : "off", ", controller ",
                  controller ? static_cast<int>(controller->type) : -1);
    }
    // The four calls cover a number, a string, one deleted key and a full wipe. Their order is the
    // order of the "setting" lines the trace test expects, so a call added or moved here changes
    // that list too.
    void Store(int n) {
        SettingsStore& settings = Engine::Current().settings();
        settings.SetInt("UnlockedLevels", n);
        settings.SetString("PlayerName", "someone");
        settings.DeleteKey("Hardcore");
        settings.DeleteAll();
    }
    // `n` is used twice, as the CRASHES value and as the current progress out of 100. With the
    // test's argument of 10 the trace shows "value":10 and "current":10. The calls run in the
    // order of the expected "stat" lines, with the store last.
    void Stats(int n) {
        UserStats& stats = Engine::Current().Service<UserStats>();
        stats.SetStat("CRASHES", n);
        stats.SetStat("GRIND", 12.34f);
        stats.IndicateAchievementProgress("LOOK_NOHANDS", n, 100);
        stats.SetAchievement("SLIDE_10");
        stats.UploadLeaderboardScore(stats.service()->FindLeaderboard("Longest Boardslide"),
                                     LeaderboardUploadMethod::KeepBest, 1050);
        stats.StoreStats();
    }
    void Update() override {
        // Asks for edges rather than the held state, so a key held for three frames logs one "P
        // down" and, on the first frame without it, one "P up".
        if (Input::GetKeyDown(Key::P)) Log::Info("P down");
        if (Input::GetKeyUp(Key::P)) Log::Info("P up");
    }
};
// These names are what a button's onClick entry gives as its "operation". Renaming one breaks the
// scripts below that call it by that text.
KT_COMPONENT(RideMenuProbe) {
    t.Operation("Say", &RideMenuProbe::Say);
    t.Operation("Load", &RideMenuProbe::Load);
    t.Operation("Store", &RideMenuProbe::Store);
    t.Operation("Stats", &RideMenuProbe::Stats);
    t.Operation("Devices", &RideMenuProbe::Devices);
}

class SimRunner : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's files.
        // Within one process the path is the same for each test, so TearDown has to clear it
        // before the next one starts.
        dir = fs::path(testing::TempDir()) / ("kickturn-sim-test-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Write(const std::string& name, const std::string& text) {
        const fs::path path = dir / name;
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the path is handed to a run. Writing a name again replaces the old contents.
        std::ofstream(path) << text;
        return path.string();
    }
    static std::string Read(const std::string& path) {
        // Opened in binary so that the comparison of two traces sees the bytes as written, without
        // newline translation.
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Returns RunSim's exit code: 0 for a finished ride, 2 for a refused one in these tests. Tests
    // that look at the exit code or the console alone pass an empty trace path. A data directory
    // is given where the test opens the stored data afterwards.
    int Run(const std::string& script, const std::string& trace,
            const std::string& scene = kData + "/sim/flat.json", const std::string& dataDir = {}) {
        // SimOptions takes the scene first, while Run takes the script first. Both are strings, so
        // swapping them would still compile.
        return RunSim(SimOptions{scene, script, trace, dataDir});
    }

    fs::path dir;
};

TEST_F(SimRunner, SameScriptGivesTheSameTraceByteForByte) {
    const std::string a = (dir / "a.jsonl").string(), b = (dir / "b.jsonl").string();
    ASSERT_EQ(Run(kData + "/sim/ride.json", a), 0);
    ASSERT_EQ(Run(kData + "/sim/ride.json", b), 0);
    const std::string first = Read(a);
    // Two empty or cut-off traces would also be equal, so the first must have a plausible size
    // before the comparison means anything.
    EXPECT_GT(first.size(), 10'000u);
    EXPECT_EQ(first, Read(b));
}

TEST_F(SimRunner, TraceShowsTheDropInInOrderWithItsFrame) {
    const std::string trace = (dir / "t.jsonl").string();
    ASSERT_EQ(Run(kData + "/sim/ride.json", trace), 0);
    std::istringstream lines(Read(trace));
    std::vector<std::string> frameTwo;
    std::string line;
    // The ordered type keeps keys as they stand in the file. Plain nlohmann::json sorts them by
    // name, which would make the key order check below meaningless.
    nlohmann::ordered_json lastRider;
    while (std::getline(lines, line)) {
        const auto j = nlohmann::ordered_json::parse(line);
        // Rider lines are left out because they describe the body's state rather than something
        // that happened. Log lines carry "text" instead of "name", and the "log:" prefix keeps the
        // two kinds apart in one ordered list.
        if (j["frame"] == 2 && j["kind"] != "rider")
            frameTwo.push_back(j["kind"] == "log" ? "log:" + j["text"].get<std::string>()
                                                  : j["name"].get<std::string>());
        // Overwritten by each rider line, so after the loop it holds the ride's final one.
        if (j["kind"] == "rider") lastRider = j;
    }
    EXPECT_EQ(frameTwo, (std::vector<std::string>{"OnPumpDown", "log:---- Airborne State", "OnTakeOff",
                                                  "OnStateChange"}));
    // Keys in the documented order; 74 frames numbered from 0.
    std::vector<std::string> keys;
    for (const auto& [k, v] : lastRider.items())
        keys.push_back(k);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"frame", "kind", "state", "pos", "vel", "rot", "grounding", "rail"}));
    EXPECT_EQ(lastRider["frame"], 73);
}

TEST_F(SimRunner, RefusesBadScriptsAndScenesWithExitCodeTwo) {
    struct Case {
        const char* name;
        const char* script;
    };
    // Each script has one fault. "Steer" appears twice on purpose: it is a known name, refused
    // once for being held like a button and once for the value 2.
    for (const Case& c : {
             Case{"unknown action", R"({"segments": [{"ticks": 1, "hold": ["Kickflip"]}]})"},
             Case{"axis held as a button", R"({"segments": [{"ticks": 1, "hold": ["Steer"]}]})"},
             Case{"bad ticks", R"({"segments": [{"ticks": -1}]})"},
             Case{"unknown key", R"({"segments": [{"ticks": 1, "hodl": []}]})"},
             Case{"axis out of range", R"({"segments": [{"ticks": 1, "axes": {"Steer": 2}}]})"},
             Case{"unknown field",
                  R"({"segments": [{"ticks": 1, "set": {"Rider/PlayerMainController.warp": 1}}]})"},
             Case{"wrong value",
                  R"({"segments": [{"ticks": 1, "set": {"Rider/PlayerMainController.dropInPower": "x"}}]})"},
             Case{"no such object",
                  R"({"segments": [{"ticks": 1, "set": {"Nobody/PlayerMainController.dropInPower": 1}}]})"},
             Case{"syntax", R"({"segments": [)"},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(Write("bad.json", c.script), ""), 2);
    }
    // The script is a good one here, so the missing scene alone must cause the code 2.
    EXPECT_EQ(Run(kData + "/sim/ride.json", "", kData + "/sim/no_such_scene.json"), 2);
}

TEST_F(SimRunner, RideEndsWhenTheGameQuits) {
    // The scene holds a single object whose component quits at its fifth update, far short of the
    // script's end.
    const std::string scene = Write("quit.json", R"({"objects": [{"name": "Quitter",
        "components": [{"type": "QuitsAfterUpdates", "fields": {"quitAfter": 5}}]}]})");
    const std::string trace = (dir / "t.jsonl").string();
    // Capturing has to start before the run, since the summary goes to standard output. The rfind
    // with position 0 below is a "starts with" test: it matches "frames 5, " at the very beginning
    // or not at all.
    testing::internal::CaptureStdout();
    ASSERT_EQ(Run(kData + "/sim/ride.json", trace, scene), 0); // a 74-frame script
    // The summary closes the run as at the script's end, counting the frames that ran.
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("frames 5, ", 0), 0u);
    std::vector<std::string> said;
    std::istringstream lines(Read(trace));
    for (std::string line; std::getline(lines, line);)
        if (const auto j = nlohmann::ordered_json::parse(line); j["kind"] == "log")
            said.push_back(j["text"].get<std::string>());
    // Update 5 is the one that asks to quit. Its line being present, with no update 6 after it,
    // shows that the frame is completed and that no further one begins.
    EXPECT_EQ(said, (std::vector<std::string>{"update 1", "update 2", "update 3", "update 4", "update 5"}));
}

TEST_F(SimRunner, SettingsAndFieldSetsApplyBeforeTheRide) {
    const std::string data = (dir / "data").string();
    // The field is set in the first segment, frames 0 and 1, and the drop-in is held on frame 2,
    // so the new power is in place when it is used.
    const std::string script = Write("s.json", R"({"settings": {"Hardcore": 1, "Name": "x"},
        "segments": [{"ticks": 2, "set": {"Rider/PlayerMainController.dropInPower": 5}},
                     {"ticks": 1, "hold": ["Drop In"]}]})");
    const std::string trace = (dir / "t.jsonl").string();
    ASSERT_EQ(Run(script, trace, kData + "/sim/flat.json", data), 0);
    std::istringstream lines(Read(trace));
    std::string line, last;
    // Keeps the last line without checking its kind, relying on a frame's rider line being written
    // after its other lines.
    while (std::getline(lines, line))
        last = line;
    const auto rider = nlohmann::ordered_json::parse(last);
    EXPECT_EQ(rider["state"], "Airborne");
    // dropInPower 5 comes out as a vertical speed of -5, which proves that the set reached the
    // component.
    EXPECT_EQ(rider["vel"][1], -5.0);

    // A second engine opens the same data directory once the run has returned. With in-memory
    // settings it would not see what the run stored.
    Engine engine(
        EngineOptions{.contentDir = {}, .dataDir = data, .inMemorySettings = false, .randomSeed = 1});
    EXPECT_EQ(engine.settings().GetInt("Hardcore"), 1);
    EXPECT_EQ(engine.settings().GetString("Name"), "x");
}

// The log lines and scene switches of a trace, as "frame: text".
std::vector<std::string> LogAndScenes(const std::string& trace) {
    // Entries stay in trace order, so callers can check order and frames in one comparison. A
    // scene's index is appended as JSON text: "0: scene menu -1".
    std::vector<std::string> out;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        const auto j = nlohmann::ordered_json::parse(line);
        const std::string frame = std::to_string(j["frame"].get<int>()) + ": ";
        if (j["kind"] == "log") out.push_back(frame + j["text"].get<std::string>());
        if (j["kind"] == "scene")
            out.push_back(frame + "scene " + j["name"].get<std::string>() + " " + j["index"].dump());
    }
    return out;
}

TEST_F(SimRunner, ScriptDrivesTheInterfaceAndTheKeyboard) {
    // The segments cover frames 0 to 7: click on 0, down on 1, submit on 2, cancel on 3, "P" on 4
    // and 5, "p" with "R" on 6, nothing on 7. "P" and "p" name the same key, so it goes up on 7
    // and not on 6.
    const std::string script = Write("menu.json", R"({"segments": [
        {"ticks": 1, "click": "Canvas/Btn_Go"},
        {"ticks": 1, "navigate": "down"}, {"ticks": 1, "submit": true}, {"ticks": 1, "cancel": true},
        {"ticks": 2, "keys": ["P"]}, {"ticks": 1, "keys": ["p", "R"]}, {"ticks": 1}]})");
    const std::string trace = (dir / "t.jsonl").string();
    ASSERT_EQ(Run(script, trace, kData + "/sim/menu.json"), 0);
    // The first load is a scene switch too (a file's scene has no build index). The click selects the
    // button, so down goes past the disabled one to the last. A key held over two segments goes down
    // once.
    EXPECT_EQ(LogAndScenes(Read(trace)),
              (std::vector<std::string>{"0: scene menu -1", "0: said 1", "2: said 3", "3: said -1",
                                        "4: P down", "7: P up"}));
}

TEST_F(SimRunner, ClickThatDoesNotReachItsControlFailsNamingTheLine) {
    struct Case {
        const char* target;
        const char* problem;
    };
    for (const Case& c : {
             Case{"Canvas/Btn_Under", "'Canvas/Cover' covers it at (640, 493)"},
             Case{"Canvas/Btn_Off", "the control is not interactable"},
             Case{"Canvas/Btn_None", "no such object in the scene"},
             Case{"Probe", "the object is not an interface element"},
         }) {
        SCOPED_TRACE(c.target);
        // The line break inside the raw string puts the click on the script's second line, which
        // is where the ":2:" in the expected message comes from.
        const std::string script = Write("click.json", std::string(R"({"segments": [{"ticks": 1},
            {"ticks": 1, "click": ")") + c.target + R"("}]})");
        testing::internal::CaptureStderr();
        EXPECT_EQ(Run(script, "", kData + "/sim/menu.json"), 2);
        const std::string said = testing::internal::GetCapturedStderr();
        // Searches instead of comparing the whole output, so other text on standard error does not
        // fail the test. The message must hold the script's path, line, target and reason.
        EXPECT_NE(said.find(script + ":2: click on '" + c.target + "': " + c.problem), std::string::npos)
            << said;
    }
}

TEST_F(SimRunner, TraceShowsEverySceneSwitchWithItsBuildIndex) {
    // The menu's button loads the game's "Park" at the end of the frame it is clicked on.
    const std::string script = Write("switch.json", R"({"segments": [{"ticks": 2},
        {"ticks": 1, "click": "Canvas/Btn_Park"}, {"ticks": 1}]})");
    const std::string trace = (dir / "t.jsonl").string();
    ASSERT_EQ(Run(script, trace, kData + "/sim/menu.json"), 0);
    std::vector<nlohmann::ordered_json> scenes;
    std::istringstream lines(Read(trace));
    for (std::string line; std::getline(lines, line);)
        if (auto j = nlohmann::ordered_json::parse(line); j["kind"] == "scene") scenes.push_back(j);
    // Stops here on a wrong count, because the checks below index both entries.
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[0].dump(), R"({"frame":0,"kind":"scene","name":"menu","index":-1})");
    EXPECT_EQ(scenes[1]["frame"], 2);
    EXPECT_EQ(scenes[1]["name"], "Park");
    EXPECT_GE(scenes[1]["index"].get<int>(), 0); // in the game's build list
}

TEST_F(SimRunner, TraceShowsSettingsWritesWithTheValuesOfRideSettingsOnly) {
    // The button's own onClick is replaced by the store's writes; the script's settings come before the
    // trace follows the store.
    const std::string script = Write("store.json", R"({"settings": {"Hardcore": 1}, "segments": [
        {"ticks": 1, "set": {"Canvas/Btn_Go/Button.onClick": [{"target": "Probe",
            "component": "RideMenuProbe", "operation": "Store", "arg": 2}]}, "click": "Canvas/Btn_Go"}]})");
    const std::string trace = (dir / "t.jsonl").string();
    ASSERT_EQ(Run(script, trace, kData + "/sim/menu.json"), 0);
    std::vector<std::string> settings;
    std::istringstream lines(Read(trace));
    for (std::string line; std::getline(lines, line);)
        if (nlohmann::ordered_json::parse(line)["kind"] == "setting") settings.push_back(line);
    // Whole lines are compared, so a value appearing beside "PlayerName" would fail the test. A
    // deleted key shows its name alone, and deleting everything shows as "*".
    EXPECT_EQ(settings, (std::vector<std::string>{
                            R"({"frame":0,"kind":"setting","key":"UnlockedLevels","value":2})",
                            R"({"frame":0,"kind":"setting","key":"PlayerName"})",
                            R"({"frame":0,"kind":"setting","key":"Hardcore"})",
                            R"({"frame":0,"kind":"setting","key":"*"})",
                        }));
}

TEST_F(SimRunner, TraceShowsStatisticsChangesWithNamesAndValuesNeverTimes) {
    const std::string script = Write("stats.json", R"({"segments": [
        {"ticks": 1, "set": {"Canvas/Btn_Go/Button.onClick": [{"target": "Probe",
            "component": "RideMenuProbe", "operation": "Stats", "arg": 10}]}, "click": "Canvas/Btn_Go"}]})");
    const std::string trace = (dir / "t.jsonl").string();
    const std::string data = (dir / "data").string();
    ASSERT_EQ(Run(script, trace, kData + "/sim/menu.json", data), 0);
    // The local service kept them beside the settings.
    auto stored = LocalStatsService::Open(
        data, AchievementCatalog::Load(KICKTURN_CONTENT_DIR "/achievements.json", "achievements.json")
                  .value()
                  .Declaration());
    // Both start at values that differ from the expected ones, so a read that finds nothing cannot
    // pass for a stored result.
    int crashes = 0;
    bool slide = false;
    EXPECT_TRUE(stored->GetInt("CRASHES", crashes));
    stored->GetAchievement("SLIDE_10", slide);
    EXPECT_EQ(crashes, 10);
    EXPECT_TRUE(slide);
    std::vector<std::string> stats;
    std::istringstream lines(Read(trace));
    for (std::string line; std::getline(lines, line);)
        if (nlohmann::ordered_json::parse(line)["kind"] == "stat") stats.push_back(line);
    // GRIND was set from the float 12.34f, and the trace must show 12.34. Widened to a double,
    // that float would print as about 12.34000015.
    EXPECT_EQ(stats,
              (std::vector<std::string>{
                  R"({"frame":0,"kind":"stat","op":"set","name":"CRASHES","value":10})",
                  R"({"frame":0,"kind":"stat","op":"set","name":"GRIND","value":12.34})",
                  R"({"frame":0,"kind":"stat","op":"progress","name":"LOOK_NOHANDS","current":10,"max":100})",
                  R"({"frame":0,"kind":"stat","op":"unlock","name":"SLIDE_10"})",
                  R"({"frame":0,"kind":"stat","op":"upload","name":"Longest Boardslide","score":1050})",
                  R"({"frame":0,"kind":"stat","op":"store"})",
              }));
}

TEST_F(SimRunner, ScriptSaysWhichDevicesTheGameHas) {
    struct Case {
        // Extra top-level keys placed before "segments". The non-empty one brings its own trailing
        // comma, so both cases make valid JSON.
        const char* top;
        const char* said;
    };
    for (const Case& c : {Case{"", "touch off, controller 0"},
                          Case{R"("touch": true, "controller": true,)", "touch on, controller 2"}}) {
        SCOPED_TRACE(c.top);
        // "Pump" is held on frame 0 so that a controller has already been active when the click on
        // frame 1 asks for it.
        const std::string script = Write("devices.json", std::string("{") + c.top + R"( "segments": [
            {"ticks": 1, "hold": ["Pump"]},
            {"ticks": 1, "set": {"Canvas/Btn_Go/Button.onClick": [{"target": "Probe",
                "component": "RideMenuProbe", "operation": "Devices"}]}, "click": "Canvas/Btn_Go"}]})");
        const std::string trace = (dir / "t.jsonl").string();
        ASSERT_EQ(Run(script, trace, kData + "/sim/menu.json"), 0);
        // Takes the last entry because the scene load is also listed. The "1: " prefix ties the
        // answer to the click's frame.
        EXPECT_EQ(LogAndScenes(Read(trace)).back(), std::string("1: ") + c.said);
    }
}

} // namespace
} // namespace kt
