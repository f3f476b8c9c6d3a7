// The windowed game end to end: the real binary in a real window on an X server of the test's own,
// driven by XTest key presses (xdotool) and an in-process virtual pad, scripted rides, screenshots and
// traces compared with the headless runner's.
#include "app/GameProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stb_image.h>

#include <algorithm>
#include <set>

namespace kt {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using test::Process;
using test::ReadFile;
using test::RunProgram;

const std::string kBinary = KICKTURN_BINARY;
const std::string kData = KICKTURN_TEST_DATA;
const std::string kContent = KICKTURN_CONTENT_DIR;

// Keeps matching lines whole and in order, so two rides can be compared as text, down to the last
// digit. The search is on raw text and not on parsed JSON, so it relies on the trace having no
// space after the colon.
std::vector<std::string> RiderLines(const std::string& trace) {
    std::vector<std::string> lines;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);)
        if (line.find("\"kind\":\"rider\"") != std::string::npos) lines.push_back(line);
    return lines;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    size_t Colours() const {
        std::set<uint32_t> seen;
        for (size_t i = 0; i + 2 < rgb.size(); i += 3)
            seen.insert(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
        return seen.size();
    }
    // Pixels whose colour is more than `distance` (summed over the channels) from `colour`.
    size_t PixelsAwayFrom(const int (&colour)[3], int distance) const {
        size_t n = 0;
        for (size_t i = 0; i + 2 < rgb.size(); i += 3)
            n += std::abs(rgb[i] - colour[0]) + std::abs(rgb[i + 1] - colour[1]) +
                     std::abs(rgb[i + 2] - colour[2]) >
                 distance;
        return n;
    }
};

Picture LoadPng(const std::string& path) {
    Picture p;
    int channels = 0;
    // The last argument makes the decoder deliver three channels whatever the file holds, which is
    // what the three-byte steps elsewhere rely on. On failure `rgb` stays empty.
    unsigned char* data = stbi_load(path.c_str(), &p.width, &p.height, &channels, 3);
    if (!data) return p;
    p.rgb.assign(data, data + static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 3);
    stbi_image_free(data);
    return p;
}

class GameWindow : public test::XvfbSuite {
protected:
    void SetUp() override {
        if (Display().empty())
            GTEST_SKIP() << "Xvfb is missing (apt-get install xvfb): the windowed game's end-to-end tests "
                            "need an X server";
        dir_ = fs::path(testing::TempDir()) / ("kickturn-window-" + std::to_string(::getpid()) + "-" +
                                               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        if (!dir_.empty() && !HasFailure()) fs::remove_all(dir_);
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream(Path(name)) << text;
        return Path(name);
    }
    // The window on our X server; pads deliver their events whether or not the window has focus yet.
    std::vector<std::string> Env(std::vector<std::string> more = {}) const {
        more.insert(more.begin(), {"DISPLAY=" + Display(), "SDL_VIDEODRIVER=x11",
                                   "SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1"});
        return more;
    }
    int Sim(const std::string& scene, const std::string& script, const std::string& trace) const {
        return RunProgram({kBinary, "sim", "--scene", scene, "--input", script, "--trace", trace}, {},
                          Path("sim-output.txt"));
    }

    fs::path dir_;
};

TEST_F(GameWindow, RideWithKeysAndPadIsRecordedAndReplaysAsTheSameRide) {
    if (test::FindProgram("xdotool").empty()) GTEST_SKIP() << "xdotool is missing (apt-get install xdotool)";
    // The pad steers and grinds; the keyboard drops in, pumps and steers.
    const std::string pad = Write("pad.json", R"({"events": [
        {"frame": 200, "axis": "leftx", "value": 0.9}, {"frame": 230, "button": "rightshoulder", "down": true},
        {"frame": 240, "button": "rightshoulder", "down": false}, {"frame": 260, "axis": "leftx", "value": 0}]})");
    // Started without waiting, because the keys below have to arrive while the game runs. If an
    // assertion leaves the test early, the destructor kills the game.
    Process game({kBinary, "--scene", "halfpipe", "--frames", "300", "--data-dir", Path("data"), "--record",
                  Path("ride.json"), "--trace", Path("live.jsonl"), "--virtual-pad-script", pad},
                 Env(), Path("game-output.txt"));
    ASSERT_TRUE(game.started());
    // One xdotool process runs the whole chain: it waits for the window, focuses it, then presses
    // keys with 1.35 s of sleeps in all. If the window never shows up, the 15 s limit ends the
    // wait and the result is -1.
    const int keys = RunProgram(
        {"xdotool", "search", "--sync", "--name",  "^Kickturn$", "windowfocus", "--sync",  "keydown", "space",
         "sleep",   "0.15",   "keyup",  "space",   "sleep",      "0.6",         "keydown", "space",   "sleep",
         "0.3",     "keyup",  "space",  "keydown", "d",          "sleep",       "0.3",     "keyup",   "d"},
        Env(), Path("xdotool-output.txt"), std::chrono::seconds(15));
    EXPECT_EQ(keys, 0) << ReadFile(Path("xdotool-output.txt"));
    ASSERT_EQ(game.Wait(), 0) << ReadFile(Path("game-output.txt"));

    // Both devices are in the recording: Space holds "Drop In" and "Pump", D steers fully, the pad's
    // stick steers 0.9 past its 0.15 dead zone and its shoulder grinds.
    const Json recording = Json::parse(ReadFile(Path("ride.json")));
    std::set<std::string> held;
    std::set<float> steer;
    long long ticks = 0;
    for (const Json& segment : recording["segments"]) {
        // However the recording is cut into segments, their ticks must add up to the 300 frames
        // asked for.
        ticks += segment["ticks"].get<long long>();
        // A segment without "hold" yields an empty array here, so it adds nothing.
        for (const Json& a : segment.value("hold", Json::array()))
            held.insert(a.get<std::string>());
        if (segment.contains("axes")) steer.insert(segment["axes"]["Steer"].get<float>());
    }
    EXPECT_EQ(ticks, 300);
    EXPECT_TRUE(held.count("Drop In") && held.count("Pump")) << "no Space press reached the game";
    EXPECT_TRUE(held.count("Grind")) << "the pad's shoulder did not reach the game";
    EXPECT_TRUE(steer.count(1.0f)) << "the D key did not steer";
    // The range beyond the dead zone is stretched back to 0..1: (0.9 - 0.15) / 0.85 is about
    // 0.882. The tolerance absorbs rounding on the way through the pad and the file.
    EXPECT_TRUE(std::any_of(steer.begin(), steer.end(), [](float s) {
        return std::abs(s - (0.9f - 0.15f) / 0.85f) < 1e-3f;
    })) << "the pad's stick did not steer";
    const std::string live = ReadFile(Path("live.jsonl"));
    // The text stops after the comma, so a change from PreDrop to any other state matches.
    EXPECT_NE(live.find(R"("OnStateChange","args":["PreDrop",)"), std::string::npos)
        << "the rider never dropped in";

    ASSERT_EQ(Sim("halfpipe", Path("ride.json"), Path("replay.jsonl")), 0)
        << ReadFile(Path("sim-output.txt"));
    const auto liveRider = RiderLines(live), replayRider = RiderLines(ReadFile(Path("replay.jsonl")));
    // The count comes first because two empty lists would also compare equal.
    EXPECT_EQ(liveRider.size(), 300u);
    EXPECT_EQ(liveRider, replayRider);
}

TEST_F(GameWindow, APadPressAppliesOnceInAMenuAndTheRunReplaysAsPlayed) {
    // The halfpipe with a menu over it whose one button hides the menu. The pad's d-pad selects the
    // button, south clicks it (the press is the menu's: the rider stays), south again with nothing to
    // click drops the rider in. The rider steps once a frame here: in fixed steps its drop-in would wait
    // for the first frame at or after the press that runs one, which the wall clock decides.
    Json scene = Json::parse(ReadFile(kContent + "/scenes/halfpipe.json"));
    for (Json& object : scene["objects"])
        if (object.value("name", "") == "Rider")
            object["overrides"] = Json::parse(
                R"([{"component": "PlayerMainController", "fields": {"runInFixedUpdate": false}}])");
    scene["objects"].push_back(Json::parse(R"({"name": "Menu",
        "components": [{"type": "Canvas", "fields": {"sortingOrder": 5, "firstSelected": "Menu/Go"}},
                       {"type": "ActiveToggle"}],
        "children": [{"name": "Go", "components": [
          {"type": "RectTransform", "fields": {"sizeDelta": [300, 90]}}, {"type": "UiImage"},
          {"type": "Button", "fields": {"onClick": [
            {"target": "Menu", "component": "ActiveToggle", "operation": "Hide"}]}}]}]})"));
    const std::string menu = Write("menu.json", scene.dump());
    const std::string pad = Write("pad.json", R"({"events": [
        {"frame": 30, "button": "dpdown", "down": true}, {"frame": 32, "button": "dpdown", "down": false},
        {"frame": 40, "button": "a", "down": true}, {"frame": 44, "button": "a", "down": false},
        {"frame": 60, "button": "a", "down": true}, {"frame": 64, "button": "a", "down": false}]})");
    Process game({kBinary, "--scene", menu, "--frames", "90", "--data-dir", Path("data"), "--record",
                  Path("ride.json"), "--trace", Path("live.jsonl"), "--virtual-pad-script", pad,
                  "--uncapped"},
                 Env(), Path("game-output.txt"));
    ASSERT_TRUE(game.started());
    ASSERT_EQ(game.Wait(), 0) << ReadFile(Path("game-output.txt"));

    const std::string live = ReadFile(Path("live.jsonl"));
    EXPECT_NE(live.find(R"({"frame":60,"kind":"event","name":"OnStateChange","args":["PreDrop",)"),
              std::string::npos)
        << "the rider did not drop in at the second press only";
    const std::string recording = ReadFile(Path("ride.json"));
    for (const char* step : {R"("navigate":"down")", R"("submit":true)"})
        EXPECT_NE(recording.find(step), std::string::npos) << step << " is not recorded:\n" << recording;
    // Each press reached the interface and the actions on the frame the pad set it: the menu's press
    // (frames 40..43) held no action, the second one submitted and held "Drop In" on frame 60.
    const Json segments = Json::parse(recording)["segments"];
    long long frame = 0;
    for (const Json& segment : segments) {
        const bool submit = segment.value("submit", false);
        const Json hold = segment.value("hold", Json::array());
        const bool dropIn = std::find(hold.begin(), hold.end(), "Drop In") != hold.end();
        SCOPED_TRACE("frame " + std::to_string(frame) + ": " + segment.dump());
        if (frame >= 40 && frame < 44) {
            EXPECT_TRUE(hold.empty());
        }
        EXPECT_EQ(submit, frame == 40 || frame == 60);
        if (frame == 60) {
            EXPECT_TRUE(dropIn);
        }
        frame += segment["ticks"].get<long long>();
    }

    ASSERT_EQ(Sim(menu, Path("ride.json"), Path("replay.jsonl")), 0) << ReadFile(Path("sim-output.txt"));
    EXPECT_EQ(RiderLines(live), RiderLines(ReadFile(Path("replay.jsonl"))));
}

TEST_F(GameWindow, ScriptedDropInScreenshotsAreDrawnAndShowMotion) {
    ASSERT_EQ(RunProgram({kBinary, "--scene", "halfpipe", "--input", kContent + "/scripts/halfpipe_demo.json",
                          "--uncapped", "--frames", "150", "--screenshot-at", "30:" + Path("early.png"),
                          "--screenshot-at", "120:" + Path("late.png")},
                         Env(), Path("game-output.txt")),
              0)
        << ReadFile(Path("game-output.txt"));
    const Picture early = LoadPng(Path("early.png")), late = LoadPng(Path("late.png"));
    ASSERT_EQ(early.width, 1280);
    ASSERT_EQ(early.height, 720);
    ASSERT_EQ(late.rgb.size(), early.rgb.size());
    // Drawn, not cleared: a frame of the sky's clear colour alone (the halfpipe's horizon, 0.72 0.80 0.90)
    // or a stale buffer would pass a test that only opens the window. The camera looks down into the
    // pipe, so most of the picture is the park, shaded in many colours.
    const int sky[3] = {184, 204, 230};
    const size_t pixels = early.rgb.size() / 3;
    for (const Picture* picture : {&early, &late}) {
        EXPECT_GE(picture->Colours(), 1000u);
        EXPECT_GE(picture->PixelsAwayFrom(sky, 60), pixels / 4) << "mostly sky: the park was not drawn";
    }
    size_t moved = 0;
    for (size_t i = 0; i < early.rgb.size(); i += 3)
        moved += early.rgb[i] != late.rgb[i] || early.rgb[i + 1] != late.rgb[i + 1] ||
                 early.rgb[i + 2] != late.rgb[i + 2];
    EXPECT_GT(moved, pixels / 20) << "the rider dropped in between the two frames; nothing on screen changed";
}

TEST_F(GameWindow, TraceFromTheWindowEqualsTheHeadlessTraceByteForByte) {
    // 75 ticks of awkward input: two different tick lengths, presses released within the same
    // tick, a changed setting and a component field set before the drop.
    const std::string edges = Write("edges.json", R"({"settings": {"Hardcore": 1}, "segments": [
        {"ticks": 2, "set": {"Rider/PlayerMainController.dropInPower": 5}}, {"ticks": 1, "hold": ["Drop In"]},
        {"ticks": 30, "hold": ["Pump"], "dt": 0.013}, {"ticks": 1, "hold": ["Pump"], "pressed": ["Pump"], "released": ["Pump"]},
        {"ticks": 1, "pressed": ["Trick Up"], "released": ["Trick Up"]}, {"ticks": 40, "axes": {"Steer": -0.3}, "dt": 0.0231}]})");
    struct Case {
        std::string scene, script;
    };
    for (const Case& c : {Case{"halfpipe", kContent + "/scripts/halfpipe_demo.json"},
                          Case{kData + "/sim/flat.json", kData + "/sim/ride.json"}, Case{"bowl", edges}}) {
        SCOPED_TRACE(c.scene + " " + c.script);
        // No frame count is given, so the game has to end by itself within RunProgram's 30 seconds
        // or the result is -1.
        ASSERT_EQ(RunProgram({kBinary, "--scene", c.scene, "--input", c.script, "--uncapped", "--trace",
                              Path("window.jsonl")},
                             Env(), Path("game-output.txt")),
                  0)
            << ReadFile(Path("game-output.txt"));
        ASSERT_EQ(Sim(c.scene, c.script, Path("sim.jsonl")), 0) << ReadFile(Path("sim-output.txt"));
        const std::string window = ReadFile(Path("window.jsonl")), sim = ReadFile(Path("sim.jsonl"));
        // Rules out two empty or nearly empty traces passing as equal.
        EXPECT_GT(window.size(), 1000u);
        // Comparing inside EXPECT_TRUE keeps both whole traces out of the failure message, where
        // EXPECT_EQ would print them.
        EXPECT_TRUE(window == sim) << "the traces differ";
        // The summary line is the runner's too.
        const std::string windowOut = ReadFile(Path("game-output.txt")),
                          simOut = ReadFile(Path("sim-output.txt"));
        // The window's output may hold other lines too, but the runner's whole output must appear
        // in it as one unbroken piece.
        EXPECT_NE(windowOut.find(simOut), std::string::npos)
            << windowOut << "\nexpected the summary " << simOut;
    }
}

TEST_F(GameWindow, OpenGlEsContextIsTheFallback) {
    ASSERT_EQ(RunProgram({kBinary, "--scene", "flat", "--frames", "3", "--data-dir", Path("data"),
                          "--screenshot", Path("es.png")},
                         Env({"KICKTURN_GL=es"}), Path("game-output.txt")),
              0)
        << ReadFile(Path("game-output.txt"));
    EXPECT_NE(ReadFile(Path("game-output.txt")).find("OpenGL ES"), std::string::npos)
        << ReadFile(Path("game-output.txt"));
    // LoadPng leaves the width at 0 when there is no file, so this also shows that the screenshot
    // was written.
    EXPECT_EQ(LoadPng(Path("es.png")).width, 1280);
}

// Stands outside the fixture, so it needs no Xvfb and runs even where the window tests are
// skipped.
TEST(GameWithoutDisplay, ExitsWithTheReasonInsteadOfCrashing) {
    const fs::path out =
        fs::path(testing::TempDir()) / ("kickturn-nodisplay-" + std::to_string(::getpid()) + ".txt");
    const fs::path data =
        fs::path(testing::TempDir()) / ("kickturn-nodisplay-data-" + std::to_string(::getpid()));
    // An empty value removes the variable from the child's environment, so no display is
    // inherited. The expected 1 is the game's own exit code: a death by signal or a timeout would
    // give -1.
    EXPECT_EQ(RunProgram({kBinary, "--frames", "1", "--data-dir", data.string()},
                         {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11"}, out.string()),
              1);
    const std::string said = ReadFile(out.string());
    EXPECT_NE(said.find("no display"), std::string::npos) << said;
    // The checks above don't end the test when they fail, so the clean-up is reached either way.
    fs::remove(out);
    fs::remove_all(data);
}

} // namespace
} // namespace kt
