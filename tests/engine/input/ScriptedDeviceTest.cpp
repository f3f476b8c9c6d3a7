// The scripted device: frames of held actions, raw axes and in-frame edges, and a recorded ride that
// replays read for read, in frame updates and fixed steps alike.
#include "TestEngine.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/services/Log.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <vector>

namespace kt {
namespace {

// Each row is checked against state left by the rows before it, so their order matters, above all
// for the smoothed axis.
TEST(ScriptedDevice, FramesDriveActionsWithTheirEdgesAndStayUntilReplaced) {
    Engine engine(test::Options());
    InputSystem& input = engine.Service<InputSystem>();
    ScriptedDevice& script = Input::GetScriptedDevice();
    Player& player = Input::GetPlayer(0);
    // Has to exist before the frames run, or the warnings checked at the end would not be
    // captured.
    ScopedLogCapture log;
    struct Frame {
        // An empty value means SetFrame is not called, so the frame set last goes on.
        std::optional<FrameInput> set;
        // Pump held/down/up, Drop In held/down/up, Steer raw and smoothed (sensitivity 3, gravity 3,
        // 0.02 s frames: 0.06 a frame)
        bool pump, pumpDown, pumpUp, drop, dropDown, dropUp;
        float raw, smoothed;
    };
    // Row 1 sets nothing: Pump stays held and Steer keeps its raw 0.5, but the Drop In tap of row
    // 0 does not repeat. Row 2 replaces the whole frame, so Steer, no longer listed, drops to raw
    // 0 and its smoothed value falls from 0.12 to 0.06. Row 3 holds only names that do not fit:
    // they have no effect beyond a log message, and Pump and Drop In are released.
    const Frame frames[] = {
        {FrameInput{.held = {"Pump"}, .axes = {{"Steer", 0.5f}}, .pressedAndReleased = {"Drop In"}}, true,
         true, false, false, true, true, 0.5f, 0.06f},
        {std::nullopt, true, false, false, false, false, false, 0.5f, 0.12f},
        {FrameInput{.held = {"Pump", "Drop In"}, .releasedAndPressed = {"Pump"}}, true, true, true, true,
         true, false, 0.0f, 0.06f},
        {FrameInput{.held = {"Jmup", "Steer"}, .axes = {{"Pump", 1.0f}}}, false, false, true, false, false,
         true, 0.0f, 0.0f},
    };
    for (size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i);
        const Frame& f = frames[i];
        if (f.set) script.SetFrame(*f.set);
        engine.Frame(0.02);
        EXPECT_EQ(player.GetButton("Pump"), f.pump);
        EXPECT_EQ(player.GetButtonDown("Pump"), f.pumpDown);
        EXPECT_EQ(player.GetButtonUp("Pump"), f.pumpUp);
        EXPECT_EQ(player.GetButton("Drop In"), f.drop);
        EXPECT_EQ(player.GetButtonDown("Drop In"), f.dropDown);
        EXPECT_EQ(player.GetButtonUp("Drop In"), f.dropUp);
        EXPECT_FLOAT_EQ(player.GetAxisRaw("Steer"), f.raw);
        EXPECT_FLOAT_EQ(player.GetAxis("Steer"), f.smoothed);
    }
    EXPECT_TRUE(log.sink().Contains("unknown input action 'Jmup'"));
    EXPECT_TRUE(log.sink().Contains("scripted input: 'Steer' in 'held' is an axis"));
    EXPECT_TRUE(log.sink().Contains("scripted input: 'Pump' in 'axes' is a button"));
    // Only the script has fed input, and it does not show up as a controller of its own: the
    // player still reports the keyboard.
    EXPECT_EQ(player.GetLastActiveController(), (Controller{ControllerType::Keyboard, 0, ""}));
    (void)input;
}

// Every read of every action, exactly (floats in hex), as one line.
std::string Reads(const Player& player, const ActionMap& map) {
    std::ostringstream out;
    // Hex floats lose no digits, so equal strings mean equal values, where the default six digits
    // could hide a small drift in smoothing.
    out << std::hexfloat;
    // Buttons and axes alike get all five reads, in map order, so two lines can be compared only
    // if both engines use the same map.
    for (const ActionDefinition& a : map.actions())
        out << a.name << ":" << player.GetButton(a.name) << player.GetButtonDown(a.name)
            << player.GetButtonUp(a.name) << " " << player.GetAxisRaw(a.name) << " " << player.GetAxis(a.name)
            << "; ";
    return out.str();
}

class ReadProbe : public Component {
public:
    void FixedUpdate() override {
        // The frame number in front makes a step that ran in another frame differ even when its
        // reads are the same.
        steps.push_back(std::to_string(Time::frameCount()) + " " +
                        Reads(Input::GetPlayer(0), Input::system().actionMap()));
    }
    std::vector<std::string> steps;
};

// Plays the ride once through injected devices, capturing each frame, then again in a new engine
// from the captured frames alone, and compares the reads after every frame and in every fixed
// step.
TEST(ScriptedDevice, ARecordedRideReplaysReadForRead) {
    using Feed = std::function<void(InputSystem&)>;
    const auto key = [](Key k, bool down) { return Feed([=](InputSystem& in) { in.InjectKey(k, down); }); };
    const auto stick = [](PadAxis a, float v) {
        return Feed([=](InputSystem& in) { in.InjectPadAxis(2, a, v); });
    };
    const auto pad = [](PadButton b, bool down) {
        return Feed([=](InputSystem& in) { in.InjectPadButton(2, b, down); });
    };
    // The closure keeps only the pointer to the element name, so callers pass string literals,
    // which outlive it.
    const auto touch = [](const char* e, bool down) {
        return Feed([=](InputSystem& in) { in.GetCustomController(0).SetButton(e, down); });
    };
    // Frames of uneven length under slow motion, so that some frames run no fixed step and some several.
    struct Frame {
        double seconds;
        std::vector<Feed> feed;
    };
    // With 0.02 s fixed steps and time scale 0.7, the first frame advances 0.0112 s and runs no
    // step, while the 0.100 s frame advances 0.07 s and runs at least three.
    const std::vector<Frame> ride = {
        {0.016, {pad(PadButton::Start, false)}},
        {0.016, {key(Key::Space, true)}},
        {0.033, {key(Key::D, true), stick(PadAxis::LeftX, 0.4f)}},
        {0.020, {key(Key::Space, false), key(Key::Space, true), key(Key::Space, false)}},
        {0.050, {key(Key::D, false), stick(PadAxis::LeftX, -0.8f)}},
        {0.008, {stick(PadAxis::RightY, -0.9f), stick(PadAxis::RightY, 0.0f)}},
        {0.100, {touch("A", true), pad(PadButton::A, true)}},
        {0.016, {touch("A", false)}},
        {0.016, {pad(PadButton::A, false), pad(PadButton::A, true), stick(PadAxis::LeftX, 0.0f)}},
        {0.040, {stick(PadAxis::LeftX, 0.3f), stick(PadAxis::LeftX, 0.0f)}},
        {0.016, {pad(PadButton::A, false)}},
        {0.016, {}},
        {0.150, {}},
    };

    // Declared outside the blocks, since the first engine is gone before the second one starts.
    std::vector<FrameInput> recording;
    std::vector<std::string> recordedReads, recordedSteps;
    {
        Engine engine(test::Options());
        InputSystem& input = engine.Service<InputSystem>();
        auto* probe = GameObject::Create("probe")->AddComponent<ReadProbe>();
        Time::SetTimeScale(0.7);
        input.InjectPadConnected(2);
        for (const Frame& f : ride) {
            for (const Feed& feed : f.feed)
                feed(input);
            engine.Frame(f.seconds);
            // Captured after the frame has run, so that it holds the edges and axes the reads
            // below see.
            recording.push_back(input.GetPlayer(0).CaptureFrame());
            recordedReads.push_back(Reads(input.GetPlayer(0), input.actionMap()));
        }
        // Copied while the engine that the probe lives in still exists.
        recordedSteps = probe->steps;
    }
    {
        Engine engine(test::Options());
        InputSystem& input = engine.Service<InputSystem>();
        auto* probe = GameObject::Create("probe")->AddComponent<ReadProbe>();
        // Must match the recording's scale, or the steps would fall in other frames.
        Time::SetTimeScale(0.7);
        for (size_t i = 0; i < ride.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "frame " << i);
            // No pad is connected and nothing is injected in this run; the recording is the only
            // input.
            input.scriptedDevice().SetFrame(recording[i]);
            // Smoothing advances by frame time, so exact equality needs the same lengths in the
            // same order.
            engine.Frame(ride[i].seconds);
            EXPECT_EQ(Reads(input.GetPlayer(0), input.actionMap()), recordedReads[i]);
        }
        EXPECT_EQ(probe->steps, recordedSteps);
    }
    // The ride did what it was written to do: edges inside frames were recorded as such.
    EXPECT_EQ(recording[3].releasedAndPressed, (std::vector<std::string>{"Drop In", "Pump"}));
    // The right stick goes to -0.9 and back to 0 within frame 5, so the action is not held at
    // either end and only this list keeps the press.
    EXPECT_EQ(recording[5].pressedAndReleased, (std::vector<std::string>{"Trick Up"}));
    // Touch A went up in frame 7, leaving pad A as the only hold; otherwise its release and press
    // in frame 8 would give no edge on an action that both drive.
    EXPECT_EQ(recording[8].releasedAndPressed, (std::vector<std::string>{"Drop In", "Pump", "Menu Apply"}));
}

} // namespace
} // namespace kt
