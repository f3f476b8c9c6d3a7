// Pressed and released: on their edge frames only, a press and release within one frame seen once, and
// fixed steps seeing every edge exactly once however frames and steps fall.
#include "TestEngine.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

namespace kt {
namespace {

using Feed = std::function<void(InputSystem&)>;

// Wraps one key change to be applied later. The closure keeps copies of its arguments, so a
// scenario table can hold it before there is an engine; nothing is injected until the test calls
// it.
Feed KeyEvent(Key key, bool down) {
    return [=](InputSystem& in) { in.InjectKey(key, down); };
}
// The pad id is fixed at 1, the same id the test below connects before it feeds any of these.
Feed PadEvent(PadButton button, bool down) {
    return [=](InputSystem& in) { in.InjectPadButton(1, button, down); };
}

// No action map is loaded here, so the scenarios rest on the bindings the engine starts with:
// Space drives both Pump and Drop In, and pad button A drives Drop In as well.
TEST(InputEdges, PressAndReleaseShowOnlyOnTheirFrames) {
    struct Frame {
        std::vector<Feed> feed; // in the order it happens during the frame
        // Held is the state at the end of the frame, while down and up tell that an edge happened
        // during it. A tap therefore reads false, true, true.
        bool held, down, up;
    };
    struct Scenario {
        const char* name;
        const char* action;
        std::vector<Frame> frames;
    };
    // Counting frames from 0, the second scenario shows that an action stays held while one of its
    // bindings is. In frame 2 Space goes up but pad A still holds, so there is no edge. In frame 3
    // pad A holds alone, so its release and press give both edges. In frame 4 Space goes down
    // before pad A goes up; the other order would leave a gap and show edges.
    const Scenario scenarios[] = {
        {"press, hold, release, tap, release and press again",
         "Pump",
         {
             {{}, false, false, false},
             {{KeyEvent(Key::Space, true)}, true, true, false},
             {{}, true, false, false},
             {{KeyEvent(Key::Space, false)}, false, false, true},
             {{KeyEvent(Key::Space, true), KeyEvent(Key::Space, false)}, false, true, true},
             {{}, false, false, false},
             {{KeyEvent(Key::Space, true)}, true, true, false},
             {{KeyEvent(Key::Space, false), KeyEvent(Key::Space, true)}, true, true, true},
             {{KeyEvent(Key::Space, false)}, false, false, true},
         }},
        {"one action held by two bindings goes down once and up once",
         "Drop In",
         {
             {{KeyEvent(Key::Space, true)}, true, true, false},
             {{PadEvent(PadButton::A, true)}, true, false, false},
             {{KeyEvent(Key::Space, false)}, true, false, false},
             {{PadEvent(PadButton::A, false), PadEvent(PadButton::A, true)}, true, true, true},
             {{KeyEvent(Key::Space, true), PadEvent(PadButton::A, false)}, true, false, false},
             {{KeyEvent(Key::Space, false)}, false, false, true},
         }},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        // A new engine for each scenario keeps keys and edges of one from reaching the next.
        Engine engine(test::Options());
        InputSystem& input = engine.Service<InputSystem>();
        input.InjectPadConnected(1);
        Player& player = Input::GetPlayer("Default");
        for (size_t i = 0; i < s.frames.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "frame " << i);
            // All changes of a frame go in before it runs, in table order: on a held key, release
            // then press ends held.
            for (const Feed& feed : s.frames[i].feed)
                feed(input);
            engine.Frame(0.02);
            EXPECT_EQ(player.GetButton(s.action), s.frames[i].held);
            EXPECT_EQ(player.GetButtonDown(s.action), s.frames[i].down);
            EXPECT_EQ(player.GetButtonUp(s.action), s.frames[i].up);
        }
    }
}

// Records what fixed steps and frame updates read of one action.
class EdgeProbe : public Component {
public:
    using Reading = std::tuple<long long, bool, bool, bool>; // frame, held, down, up
    void FixedUpdate() override { steps.push_back(Read()); }
    void Update() override { frames.push_back(Read()); }
    std::vector<Reading> steps, frames;

private:
    // Both callbacks make the same calls, so what differs comes from the phase: a fixed step sees
    // edges no earlier step has seen, Update those of the current frame.
    Reading Read() const {
        const Player& p = Input::GetPlayer(0);
        return {Time::frameCount(), p.GetButton("Pump"), p.GetButtonDown("Pump"), p.GetButtonUp("Pump")};
    }
};

TEST(InputEdges, FixedStepsSeeEachEdgeOnceWhateverTheFramesRun) {
    struct Scenario {
        const char* name;
        double timeScale;
        double frameSeconds;
        int frames;
        // Entries with the same frame number are applied in list order, as for the tap in frame
        // 13.
        std::vector<std::pair<long long, Feed>> feed; // applied before the given frame
        std::vector<EdgeProbe::Reading> steps;        // every fixed step's reading
    };
    // Fixed steps are 0.02 s apart. At scale 0.1 a 0.02 s frame advances 0.002 s, so the press of
    // frame 3 and the release of frame 5 both wait for the step in frame 10, which reads down and
    // up but not held. At scale 1, 0.05 s frames carry 0.01 s over from the first to the second,
    // giving two, three and two steps.
    const Scenario scenarios[] = {
        // A step every tenth frame: presses in frames without a step wait for the next one.
        {"slow motion, one step in ten frames",
         0.1,
         0.02,
         40,
         {{3, KeyEvent(Key::Space, true)},
          {5, KeyEvent(Key::Space, false)},
          {13, KeyEvent(Key::Space, true)},
          {13, KeyEvent(Key::Space, false)},
          {22, KeyEvent(Key::Space, true)}},
         {{10, false, true, true},
          {20, false, true, true},
          {30, true, true, false},
          {40, true, false, false}}},
        // 0.05 s frames run two or three steps: only the first of a frame's steps sees its edge.
        {"several steps a frame",
         1.0,
         0.05,
         3,
         {{2, KeyEvent(Key::Space, true)}, {3, KeyEvent(Key::Space, false)}},
         {{1, false, false, false},
          {1, false, false, false},
          {2, true, true, false},
          {2, true, false, false},
          {2, true, false, false},
          {3, false, false, true},
          {3, false, false, false}}},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        Engine engine(test::Options());
        InputSystem& input = engine.Service<InputSystem>();
        auto* probe = GameObject::Create("probe")->AddComponent<EdgeProbe>();
        Time::SetTimeScale(s.timeScale);
        for (long long frame = 1; frame <= s.frames; ++frame) {
            for (const auto& [when, feed] : s.feed)
                if (when == frame) feed(input);
            engine.Frame(s.frameSeconds);
        }
        // Comparing the whole list also catches a missing or extra step, or one that ran in
        // another frame.
        EXPECT_EQ(probe->steps, s.steps);
        // Frame updates see edges on their own frames, steps or not.
        for (const auto& [when, feed] : s.feed) {
            SCOPED_TRACE(testing::Message() << "frame " << when);
            // The first frame has count 1 but sits at index 0.
            const auto& f = probe->frames[static_cast<size_t>(when - 1)];
            // An entry may be a press or a release, so either edge will do.
            EXPECT_TRUE(std::get<2>(f) || std::get<3>(f));
        }
    }
}

TEST(InputEdges, DeveloperKeysAreReadDirectly) {
    Engine engine(test::Options());
    InputSystem& input = engine.Service<InputSystem>();
    // T goes down and up before the frame runs, so it reads down and up yet not held.
    input.InjectKey(Key::T, true);
    input.InjectKey(Key::T, false);
    input.InjectKey(Key::P, true);
    input.InjectKey(Key::LeftShift, true);
    engine.Frame(0.02);
    EXPECT_TRUE(Input::GetKeyDown(Key::T));
    EXPECT_TRUE(Input::GetKeyUp(Key::T));
    EXPECT_FALSE(Input::GetKey(Key::T));
    EXPECT_TRUE(Input::GetKey(Key::P));
    EXPECT_TRUE(Input::GetKeyDown(Key::LeftShift));
    EXPECT_FALSE(Input::GetKeyDown(Key::R));
    // With no new events a held key stays held, but its down edge lasts one frame only.
    engine.Frame(0.02);
    EXPECT_FALSE(Input::GetKeyDown(Key::LeftShift));
    EXPECT_TRUE(Input::GetKey(Key::LeftShift));
}

} // namespace
} // namespace kt
