#include "app/ride/RideRecorder.h"
#include "TestEngine.h"
#include "app/ride/ScriptPlayer.h"
#include "app/ride/SimScript.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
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

} // namespace
} // namespace kt
