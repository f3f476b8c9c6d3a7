#include "app/ride/RideRecorder.h"
#include "ScratchFile.h"
#include "TestEngine.h"
#include "app/game/UiPointerAdapter.h"
#include "app/ride/ScriptPlayer.h"
#include "app/ride/SimScript.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/SettingsStore.h"

#include <gtest/gtest.h>

#include <functional>

namespace kt {
namespace {

// One frame of play on real devices (fed through the input layer's device calls) and its frame time.
struct Step {
    double dt;
    std::function<void(InputSystem&)> devices;
};

// Hands on the keyboard and a pad, with frame times of every shape: runs of equal frames, a press and
// release within one frame, a release and press again within one, a pad stick past its dead zone
// (an odd float), a frame time that is no short decimal.
std::vector<Step> Play() {
    auto none = [](InputSystem&) {};
    return {
        {1.0 / 60.0, [](InputSystem& in) { in.InjectPadConnected(7, "Pad"); }},
        {1.0 / 60.0, none},
        {1.0 / 60.0, [](InputSystem& in) { in.InjectKey(Key::Space, true); }},
        {1.0 / 60.0, none},
        {0.0171234567891, none},
        {0.0171234567891,
         [](InputSystem& in) {
             in.InjectKey(Key::Space, false);
             in.InjectKey(Key::Space, true);
         }},
        {0.0171234567891, none},
        {0.0171234567891, [](InputSystem& in) { in.InjectKey(Key::Space, false); }},
        {0.02,
         [](InputSystem& in) {
             in.InjectKey(Key::I, true);
             in.InjectKey(Key::I, false);
         }},
        {0.02, [](InputSystem& in) { in.InjectPadAxis(7, PadAxis::LeftX, 0.5f); }},
        {0.02, none},
        {1e-5, [](InputSystem& in) { in.InjectKey(Key::D, true); }},
        {0.25,
         [](InputSystem& in) {
             in.InjectKey(Key::D, false);
             in.InjectPadAxis(7, PadAxis::LeftX, 0.0f);
         }},
    };
}

TEST(RideRecorder, RecordingReplaysEveryFrameAsPlayedAndMergesEqualFrames) {
    RideRecorder recorder;
    std::vector<FrameInput> played;
    {
        Engine engine(test::Options());
        engine.settings().SetInt("Hardcore", 1);
        engine.settings().SetFloat("MusicOff", 0.5f);
        engine.settings().SetString("Body", "Tamsel");
        engine.settings().SetString("google_id", "someone"); // personal: never recorded
        recorder.ReadSettings(engine.settings());
        InputSystem& input = engine.Service<InputSystem>();
        for (const Step& step : Play()) {
            step.devices(input);
            engine.Frame(step.dt);
            played.push_back(input.GetPlayer(0).CaptureFrame());
            recorder.AddFrame(step.dt, played.back());
        }
    }
    // Equal frames share a segment: frames 0-1, 3 with 2 (held the same), 6 with 5 (no new edge).
    EXPECT_EQ(recorder.frames(), 13);
    EXPECT_LT(recorder.segmentCount(), 13u);

    Engine engine(test::Options());
    InputSystem& input = engine.Service<InputSystem>();
    auto script =
        ParseSimScript(JsonSource::Parse(recorder.ToText(), "recording.json").value(), input.actionMap());
    ASSERT_TRUE(script) << script.error().message << "\n" << recorder.ToText();
    EXPECT_EQ(script.value().settings.dump(), R"({"Hardcore":1,"Body":"Tamsel","MusicOff":0.5})");
    ScriptPlayer player(script.value());
    const std::vector<Step> steps = Play();
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        ASSERT_FALSE(player.done());
        Result<double> dt = player.Next(Input::GetScriptedDevice());
        ASSERT_TRUE(dt);
        EXPECT_EQ(dt.value(), steps[i].dt); // bit for bit
        engine.Frame(dt.value());
        EXPECT_EQ(input.GetPlayer(0).CaptureFrame(), played[i]);
    }
    EXPECT_TRUE(player.done());
}

// What a menu run did, frame by frame: the clicks and cancels of its canvas, the downs of the actions
// and of a key read directly.
std::vector<std::string>& Said() {
    static std::vector<std::string> said;
    return said;
}

class MenuRunProbe : public Component {
public:
    void Say(const std::string& what) { Said().push_back(std::to_string(frame_) + " " + what); }
    void Update() override {
        for (const char* action : {"Menu Apply", "Back To Menu", "Pump"})
            if (Input::GetPlayer(0).GetButtonDown(action)) Say(action);
        if (Input::GetKeyDown(Key::P)) Say("P");
        ++frame_;
    }

private:
    int frame_ = 0;
};
KT_COMPONENT(MenuRunProbe) { t.Operation("Say", &MenuRunProbe::Say); }

// Two buttons 200 units above and below the middle of a 1920 x 1080 canvas, and a cancel handler.
const char* const kMenuRun = R"({"objects": [
  {"name": "Probe", "id": "probe", "components": [{"type": "MenuRunProbe"}]},
  {"name": "Canvas", "components": [{"type": "Canvas", "fields": {"firstSelected": "#a",
     "onCancel": [{"target": "#probe", "component": "MenuRunProbe", "operation": "Say", "arg": "cancel"}]}}],
   "children": [
     {"name": "Btn_A", "id": "a", "components": [
       {"type": "RectTransform", "fields": {"anchoredPosition": [0, 200], "sizeDelta": [300, 90]}},
       {"type": "UiImage"},
       {"type": "Button", "fields": {"onClick": [
         {"target": "#probe", "component": "MenuRunProbe", "operation": "Say", "arg": "a"}]}}]},
     {"name": "Btn_B", "components": [
       {"type": "RectTransform", "fields": {"anchoredPosition": [0, -200], "sizeDelta": [300, 90]}},
       {"type": "UiImage"},
       {"type": "Button", "fields": {"onClick": [
         {"target": "#probe", "component": "MenuRunProbe", "operation": "Say", "arg": "b"}]}}]}]}]})";

// A player's menu run through the window's seam: the devices' changes and the interface's calls as the
// window makes them (a Return press is the key for the input layer and a Submit for the interface).
std::vector<std::function<void(InputSystem&, PointerSink&)>> MenuRun() {
    const PressSource enter = PressSource::OfKey(Key::Return), escape = PressSource::OfKey(Key::Escape);
    const glm::vec2 a{960, 340}; // Btn_A's centre in window pixels, y down
    return {
        [](InputSystem&, PointerSink&) {},
        [=](InputSystem&, PointerSink& ui) { ui.PointerDown(kMousePointerId, a + glm::vec2(100, 20)); },
        [=](InputSystem&, PointerSink& ui) { ui.PointerUp(kMousePointerId, a + glm::vec2(90, 25)); },
        [](InputSystem&, PointerSink& ui) { ui.Navigate(0, -1); },
        [=](InputSystem& in, PointerSink& ui) {
            in.InjectKey(Key::Return, true);
            ui.Submit(enter); // clicks Btn_B: the press is the interface's
        },
        [](InputSystem& in, PointerSink&) { in.InjectKey(Key::Return, false); },
        [](InputSystem& in, PointerSink&) { in.InjectKey(Key::P, true); },
        [=](InputSystem& in, PointerSink& ui) {
            in.InjectKey(Key::P, false);
            in.InjectKey(Key::Escape, true);
            ui.Cancel(escape);
        },
        [](InputSystem& in, PointerSink&) { in.InjectKey(Key::Escape, false); },
        [=](InputSystem&, PointerSink& ui) { // two steps out of the single fields' order, in one frame
            ui.Submit(enter);
            ui.Navigate(0, 1);
        },
        [](InputSystem& in, PointerSink&) { in.InjectKey(Key::Space, true); },
        [](InputSystem& in, PointerSink&) { in.InjectKey(Key::Space, false); },
    };
}

TEST(RideRecorder, AMenuRunByPointerKeysAndNavigationReplaysAsPlayed) {
    test::ScratchFile scene("menu-run", kMenuRun);
    const auto load = [&](Engine& engine) {
        engine.Service<Renderer>().SetDrawableSize({1920, 1080});
        const Status loaded = engine.scenes().LoadNow(scene.path());
        ASSERT_TRUE(loaded.ok()) << loaded.error().message;
    };
    RideRecorder recorder;
    std::vector<FrameInput> played;
    Said().clear();
    {
        Engine engine(test::Options());
        load(engine);
        InputSystem& input = engine.Service<InputSystem>();
        UiPointerAdapter window(engine.Service<UiSystem>());
        for (const auto& frame : MenuRun()) {
            frame(input, window);
            engine.Frame(1.0 / 60.0);
            played.push_back(input.GetPlayer(0).CaptureFrame());
            std::vector<Key> keys = input.HeldKeys();
            std::erase_if(keys, [](Key k) { return k != Key::P; }); // the one key bound to no action
            recorder.AddFrame(1.0 / 60.0, played.back(), engine.Service<UiSystem>().stepsThisFrame(), keys);
        }
    }
    const std::vector<std::string> live = Said();
    // The click, the navigation and the Return press reach the buttons, the Return press not "Menu
    // Apply"; Escape has a handler; the Submit of frame 9 clicks Btn_B again before the step up.
    EXPECT_EQ(live, (std::vector<std::string>{"2 a", "4 b", "6 P", "7 cancel", "9 b", "10 Pump"}));
    const std::string text = recorder.ToText();
    EXPECT_NE(text.find(R"("click":"Canvas/Btn_A")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("ui":[{"submit":true},{"navigate":"up"}])"), std::string::npos) << text;

    Said().clear();
    Engine engine(test::Options());
    load(engine);
    auto script = ParseSimScript(JsonSource::Parse(text, "recording.json").value(),
                                 engine.Service<InputSystem>().actionMap());
    ASSERT_TRUE(script) << script.error().message << "\n" << text;
    ScriptPlayer player(script.value());
    for (size_t i = 0; i < played.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        Result<double> dt = player.Next(Input::GetScriptedDevice());
        ASSERT_TRUE(dt) << dt.error().message;
        engine.Frame(dt.value());
        EXPECT_EQ(Input::GetPlayer(0).CaptureFrame(), played[i]);
    }
    EXPECT_TRUE(player.done());
    EXPECT_EQ(Said(), live);
}

} // namespace
} // namespace kt
