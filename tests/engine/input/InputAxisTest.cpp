// Raw and smoothed axes: the dead zone, sensitivity, gravity and snap of the rule in InputSystem.h, and
// the smoothing advancing by frames' real time only.
#include "TestEngine.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace kt {
namespace {

// Steer: dead zone 0.2, sensitivity 3, gravity 5, snap; Lean: no dead zone, sensitivity 2, gravity 4,
// no snap. With 0.05 s frames Steer rises 0.15 and falls 0.25 a frame, Lean rises 0.1 and falls 0.2.
const std::string kSmoothingMap = std::string(KICKTURN_TEST_DATA) + "/input/smoothing.json";

using Feed = std::function<void(InputSystem&)>;

TEST(InputAxis, SmoothedFollowsRawBySensitivityGravityAndSnap) {
    struct Frame {
        Feed feed;
        float raw, smoothed;
    };
    const auto key = [](Key k, bool down) { return [=](InputSystem& in) { in.InjectKey(k, down); }; };
    const auto stick = [](float x) {
        return [=](InputSystem& in) { in.InjectPadAxis(1, PadAxis::LeftX, x); };
    };
    const auto both = [](Feed a, Feed b) {
        return [=](InputSystem& in) {
            a(in);
            b(in);
        };
    };
    const Feed none = [](InputSystem&) {};
    struct Scenario {
        const char* axis;
        std::vector<Frame> frames;
    };
    const Scenario scenarios[] = {
        {"Steer",
         {
             {key(Key::D, true), 1.0f, 0.15f},
             {none, 1.0f, 0.30f},
             {none, 1.0f, 0.45f},
             {both(key(Key::D, false), key(Key::A, true)), -1.0f, -0.15f}, // snap: from 0, not from 0.45
             {key(Key::A, false), 0.0f, 0.0f}, // gravity 0.25 passes 0: stops there
             {stick(0.6f), 0.5f, 0.15f},       // (0.6 - 0.2) / 0.8
             {none, 0.5f, 0.30f},
             {none, 0.5f, 0.45f},
             {none, 0.5f, 0.5f},                                   // stops at raw
             {stick(0.4f), 0.25f, 0.25f},                          // back towards a smaller raw: gravity
             {stick(0.15f), 0.0f, 0.0f},                           // inside the dead zone
             {both(stick(-1.0f), key(Key::D, true)), 1.0f, 0.15f}, // a tie: the first binding wins
         }},
        {"Lean",
         {
             {key(Key::Up, true), 1.0f, 0.1f},
             {none, 1.0f, 0.2f},
             {none, 1.0f, 0.3f},
             {both(key(Key::Up, false), key(Key::Down, true)), -1.0f, 0.1f}, // no snap: falls back by gravity
             {none, -1.0f, 0.0f},
             {none, -1.0f, -0.1f},
         }},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.axis);
        Engine engine(test::Options());
        InputSystem& input = engine.Service<InputSystem>();
        ASSERT_TRUE(input.LoadActionMap(kSmoothingMap).ok());
        input.InjectPadConnected(1);
        Player& player = input.GetPlayer(0);
        for (size_t i = 0; i < s.frames.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "frame " << i);
            s.frames[i].feed(input);
            engine.Frame(0.05);
            // Within float rounding of the decimal steps (0.15 a frame is not exact in binary).
            EXPECT_NEAR(player.GetAxisRaw(s.axis), s.frames[i].raw, 1e-6f);
            EXPECT_NEAR(player.GetAxis(s.axis), s.frames[i].smoothed, 1e-6f);
        }
    }
}

class AxisProbe : public Component {
public:
    void FixedUpdate() override {
        steps.emplace_back(Time::frameCount(), Input::GetPlayer(0).GetAxis("Steer"));
    }
    void Update() override { frames.push_back(Input::GetPlayer(0).GetAxis("Steer")); }
    std::vector<std::pair<long long, float>> steps;
    std::vector<float> frames;
};

TEST(InputAxis, SmoothingAdvancesByTheFramesRealTimeNotByStepsOrTimeScale) {
    std::vector<float> byFrame[2];
    const double scales[] = {1.0, 0.2};
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(testing::Message() << "time scale " << scales[run]);
        Engine engine(test::Options());
        InputSystem& input = engine.Service<InputSystem>();
        ASSERT_TRUE(input.LoadActionMap(kSmoothingMap).ok());
        auto* probe = GameObject::Create("probe")->AddComponent<AxisProbe>();
        Time::SetTimeScale(scales[run]);
        input.InjectKey(Key::D, true);
        engine.RunFrames(5, 0.05);
        // Every fixed step reads the value of its frame, however many steps the frame runs.
        for (const auto& [frame, value] : probe->steps) {
            SCOPED_TRACE(testing::Message() << "frame " << frame);
            EXPECT_EQ(value, probe->frames[static_cast<size_t>(frame - 1)]);
        }
        byFrame[run] = probe->frames;
        const float before = Input::GetPlayer(0).GetAxis("Steer");
        engine.Frame(0.0); // a frame of no time moves nothing
        EXPECT_EQ(Input::GetPlayer(0).GetAxis("Steer"), before);
    }
    EXPECT_EQ(byFrame[0], byFrame[1]);
    ASSERT_EQ(byFrame[0].size(), 5u);
    EXPECT_FLOAT_EQ(byFrame[0][1], 0.3f);
}

} // namespace
} // namespace kt
