/*
 * Checks on which frame a component's coroutines resume, and in what order. Runner's routines
 * append "what@frame" to its trace; the tests start some of them, advance the engine in 0.02 s
 * frames and read the trace afterwards. The fixture has already run frame 1 when a test body
 * begins, so a routine started there runs to its first wait with frame count 1.
 */
#include "TestEngine.h"

#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/services/Log.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kt {
namespace {

struct Runner : Component {
    std::vector<std::string> trace;
    void Mark(const std::string& what) { trace.push_back(what + "@" + std::to_string(Time::frameCount())); }

    Routine WaitScaled(double seconds) {
        Mark("begin");
        co_await WaitForSeconds(seconds);
        Mark("end");
    }
    Routine WaitReal(double seconds) {
        co_await WaitForSecondsRealtime(seconds);
        Mark("real");
    }
    Routine Frames(int n) {
        co_await WaitForFrames(n);
        Mark("frames");
        co_await NextFrame();
        Mark("next");
    }
    // The flag comes by pointer, so the condition sees changes made after the start; it must
    // outlive the wait.
    Routine Until(const bool* flag) {
        co_await WaitUntil([flag] { return *flag; });
        Mark("until");
    }
    Routine Child() {
        Mark("child");
        co_await WaitForFrames(2);
        Mark("child done");
    }
    Routine Parent() {
        Mark("parent");
        co_await Child();
        Mark("parent done");
    }
    Routine Forever() {
        for (;;) {
            Mark("tick");
            co_await NextFrame();
        }
    }
    Routine Throws() {
        co_await NextFrame();
        throw std::runtime_error("boom");
    }
};

class Routines : public ::testing::Test {
protected:
    // Declared before runner: members are built in this order, and the object is created with the
    // engine already there.
    Engine engine{test::Options()};
    Runner* runner = GameObject::Create("runner")->AddComponent<Runner>();
    void SetUp() override { engine.Frame(0.02); } // frame 1
};

using Seq = std::vector<std::string>;

TEST_F(Routines, ScaledAndRealTimeWaits) {
    // Both start on frame 1 and wait 1.2 s; frames are 0.02 s of real time. Routines whose waits end
    // on the same frame resume in the order they were started.
    struct Case {
        double timeScale;
        Seq trace;
    };
    for (const Case& c :
         {Case{1.0, {"begin@1", "end@61", "real@61"}}, Case{0.1, {"begin@1", "real@61", "end@601"}}}) {
        SCOPED_TRACE(c.timeScale);
        Engine fresh(test::Options());
        Runner* r = GameObject::Create("r")->AddComponent<Runner>();
        Time::SetTimeScale(c.timeScale);
        fresh.Frame(0.02);
        r->StartRoutine(r->WaitScaled(1.2));
        r->StartRoutine(r->WaitReal(1.2));
        // At scale 0.1 a frame adds 0.002 s of scaled time, so 1.2 s takes 600 frames: from frame
        // 1 to 601, the last one run here.
        fresh.RunFrames(600, 0.02);
        EXPECT_EQ(r->trace, c.trace);
    }
}

TEST_F(Routines, FrameWaitsConditionsAndNesting) {
    bool flag = false;
    runner->StartRoutine(runner->Frames(3));
    runner->StartRoutine(runner->Until(&flag));
    runner->StartRoutine(runner->Parent());
    engine.RunFrames(3, 0.02); // frames 2..4
    // Set between frames 4 and 5, so the condition first holds on 5, after "next", whose routine
    // was started earlier.
    flag = true;
    engine.RunFrames(2, 0.02); // frames 5..6
    // Awaiting Child runs it at once, on frame 1, and Parent resumes on the very frame its child
    // ends: 1 + 2 = 3.
    EXPECT_EQ(runner->trace,
              (Seq{"parent@1", "child@1", "child done@3", "parent done@3", "frames@4", "next@5", "until@5"}));
}

TEST_F(Routines, StoppedOneByOneAllAtOnceAndWithTheirObject) {
    const RoutineHandle one = runner->StartRoutine(runner->Forever());
    runner->StartRoutine(runner->Forever());
    engine.Frame(0.02);
    runner->StopRoutine(one);
    engine.Frame(0.02);
    EXPECT_EQ(runner->trace, (Seq{"tick@1", "tick@1", "tick@2", "tick@2", "tick@3"}));

    runner->StopAllRoutines();
    engine.Frame(0.02);
    EXPECT_EQ(runner->trace.size(), 5u);

    runner->StartRoutine(runner->Forever());
    runner->gameObject().SetActive(false); // deactivation ends routines for good
    runner->gameObject().SetActive(true);
    engine.RunFrames(3, 0.02);
    // The sixth "tick" was marked by the start itself, before the deactivation.
    EXPECT_EQ(runner->trace.size(), 6u);

    runner->StartRoutine(runner->Forever());
    Destroy(&runner->gameObject());
    engine.RunFrames(3, 0.02); // gone at the end of the first of these frames; nothing touches it after
}

TEST_F(Routines, AnExceptionEndsOnlyThatRoutine) {
    ScopedLogCapture log;
    runner->StartRoutine(runner->Throws());
    runner->StartRoutine(runner->Frames(2));
    engine.RunFrames(3, 0.02);
    EXPECT_TRUE(log.sink().Contains("routine ended by an exception: boom"));
    EXPECT_EQ(runner->trace, (Seq{"frames@3", "next@4"}));
}

TEST_F(Routines, AnInactiveObjectCannotStartOne) {
    ScopedLogCapture log;
    runner->gameObject().SetActive(false);
    // Forever marks before its first wait, so an empty trace shows that its body never ran,
    // neither on the call that made the Routine nor in StartRoutine.
    EXPECT_TRUE(runner->StartRoutine(runner->Forever()).IsEmpty());
    EXPECT_TRUE(runner->trace.empty());
    EXPECT_EQ(log.entries().size(), 1u);
}

} // namespace
} // namespace kt
