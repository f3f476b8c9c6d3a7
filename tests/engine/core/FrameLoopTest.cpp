/*
 * Drives an engine with chosen frame lengths and time scales and checks the fixed steps, clocks
 * and delayed calls that come out. Frame time is clamped, scaled into game time and accumulated;
 * fixed steps of 0.02 s are taken from that sum, and Invoke delays are measured in the same game
 * time. FrameProbe records what reaches it.
 */
#include "TestEngine.h"

#include "engine/core/Time.h"
#include "engine/scene/Reflect.h"
#include "engine/services/Log.h"

#include <gtest/gtest.h>

namespace kt {

// Counts fixed steps and frames, and records the delayed calls it receives.
class FrameProbe : public Component {
public:
    void FixedUpdate() override {
        ++fixedSteps;
        // Read inside the step, because there the clocks report the step's own lengths and not
        // those of the frame around it.
        fixedDelta = Time::deltaTime();
        fixedUnscaledDelta = Time::unscaledDeltaTime();
    }
    void Ping() { pingFrames.push_back(Time::frameCount()); }
    void First() { order.push_back("first"); }
    void Second() { order.push_back("second"); }

    int fixedSteps = 0;
    double fixedDelta = 0, fixedUnscaledDelta = 0;
    std::vector<long long> pingFrames;
    std::vector<std::string> order;
};

// Invoke takes an operation by its name, so the strings here must match those the tests pass; an
// unregistered name ends in an error log line.
KT_COMPONENT(FrameProbe) {
    t.Operation("Ping", &FrameProbe::Ping);
    t.Operation("First", &FrameProbe::First);
    t.Operation("Second", &FrameProbe::Second);
}

namespace {

class FrameLoop : public ::testing::Test {
protected:
    Engine engine{test::Options()};
    FrameProbe* probe = GameObject::Create("probe")->AddComponent<FrameProbe>();
};

TEST_F(FrameLoop, FixedStepsFollowTheAccumulatedGameTime) {
    struct Case {
        double timeScale;
        double frameSeconds;
        int frames;
        int steps;
    };
    for (const Case c :
         {Case{1.0, 0.02, 10, 10}, Case{1.0, 1.0 / 60.0, 60, 50}, Case{1.0, 1.0 / 144.0, 144, 50},
          Case{0.1, 0.02, 10, 1}, Case{0.1, 0.02, 100, 10}, Case{1.0, 0.5, 3, 15}, Case{0.0, 0.02, 50, 0}}) {
        SCOPED_TRACE(testing::Message() << "scale " << c.timeScale << " frame " << c.frameSeconds);
        // A new engine for each case starts with empty clocks and no time left over towards the
        // next fixed step.
        Engine fresh(test::Options());
        FrameProbe* p = GameObject::Create("p")->AddComponent<FrameProbe>();
        Time::SetTimeScale(c.timeScale);
        fresh.RunFrames(c.frames, c.frameSeconds);
        // Frames of 0.5 s are clamped to 0.1 s, so three give 0.3 s and 15 steps. At scale 0.1 a
        // 0.02 s frame adds 0.002 s, so ten frames make one step.
        EXPECT_EQ(p->fixedSteps, c.steps);
    }
}

TEST_F(FrameLoop, ClocksAdvanceScaledAndUnscaled) {
    Time::SetTimeScale(0.5);
    engine.RunFrames(10, 0.02);
    engine.Frame(0.3); // clamped to the maximum frame step for game time, not for real time
    // The 0.3 s frame counts as 0.1 s, which scale 0.5 turns into 0.05 s of game time; the
    // real-time clock takes the full 0.3 s.
    EXPECT_NEAR(Time::time(), 10 * 0.01 + 0.05, 1e-12);
    EXPECT_NEAR(Time::unscaledTime(), 10 * 0.02 + 0.1, 1e-12);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 10 * 0.02 + 0.3, 1e-12);
    EXPECT_NEAR(Time::deltaTime(), 0.05, 1e-12);
    EXPECT_EQ(Time::frameCount(), 11);
}

TEST_F(FrameLoop, InsideAFixedStepTheUnscaledDeltaIsTheRealTimeItStandsFor) {
    Time::SetTimeScale(0.1);
    engine.RunFrames(10, 0.02);
    ASSERT_EQ(probe->fixedSteps, 1);
    EXPECT_DOUBLE_EQ(probe->fixedDelta, 0.02);
    // One step of 0.02 s at scale 0.1 stands for 0.02 / 0.1 = 0.2 s of real time.
    EXPECT_NEAR(probe->fixedUnscaledDelta, 0.2, 1e-12);
}

TEST_F(FrameLoop, NamedOperationFiresOnTheFrameItsDelayIsReached) {
    struct Case {
        double timeScale;
        long long frame; // frames of 0.02 s after the one that scheduled it
    };
    // A delay of 1.2 s takes 60 frames of 0.02 s, or 600 when scale 0.1 leaves 0.002 s of game
    // time in each.
    for (const Case c : {Case{1.0, 60}, Case{0.1, 600}}) {
        SCOPED_TRACE(c.timeScale);
        Engine fresh(test::Options());
        FrameProbe* p = GameObject::Create("p")->AddComponent<FrameProbe>();
        Time::SetTimeScale(c.timeScale);
        fresh.Frame(0.02);
        const long long scheduledOn = Time::frameCount();
        p->Invoke("Ping", 1.2);
        EXPECT_TRUE(p->IsInvoking("Ping"));
        fresh.RunFrames(static_cast<int>(c.frame) - 1, 0.02);
        EXPECT_TRUE(p->pingFrames.empty());
        fresh.Frame(0.02);
        ASSERT_EQ(p->pingFrames.size(), 1u);
        EXPECT_EQ(p->pingFrames[0], scheduledOn + c.frame);
        EXPECT_FALSE(p->IsInvoking("Ping"));
    }
}

TEST_F(FrameLoop, DelayedCallsRunInDueOrderAndCanBeCancelled) {
    probe->Invoke("Second", 0.1);
    engine.Frame(0.02);
    probe->Invoke("First", 0.06); // scheduled after Second, due before it
    probe->Invoke("Ping", 0.04);
    probe->Invoke("Ping", 0.06);
    // One cancel drops both pending calls of that name and leaves the others scheduled.
    probe->CancelInvoke("Ping");
    engine.RunFrames(10, 0.02);
    EXPECT_TRUE(probe->pingFrames.empty());
    EXPECT_EQ(probe->order, (std::vector<std::string>{"first", "second"}));
}

TEST_F(FrameLoop, UnknownOperationIsLoggedNotFatal) {
    ScopedLogCapture log;
    probe->Invoke("NoSuchThing", 0.02);
    engine.RunFrames(2, 0.02);
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].level, LogLevel::Error);
    EXPECT_NE(log.entries()[0].text.find("NoSuchThing"), std::string::npos);
}

TEST_F(FrameLoop, DelayedCallsEndWithTheirComponent) {
    probe->Invoke("Ping", 0.1);
    Destroy(probe);
    engine.RunFrames(20, 0.02);
    SUCCEED(); // reaching here without touching the destroyed component is the test (run under ASan)
}

} // namespace
} // namespace kt
