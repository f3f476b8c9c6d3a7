// The engine as its runners see it: when its loops stop, what its content check reports, and what
// one engine leaves to the next.
#include "TestEngine.h"

#include "engine/core/Time.h"

#include <gtest/gtest.h>

namespace kt {
namespace {

// Asks the engine to quit from inside the frame numbered `quitOnFrame` (0: never).
class Quitter : public Component {
public:
    long long quitOnFrame = 0;
    int updates = 0;
    void Update() override {
        ++updates;
        if (Time::frameCount() == quitOnFrame) Engine::Current().Quit();
    }
};

TEST(EngineQuit, RunFramesStopsAfterTheFrameThatAskedToQuit) {
    struct Case {
        bool quitBefore;
        long long quitOnFrame;
        int frames;
    };
    for (const Case c : {Case{false, 0, 10}, Case{false, 3, 3}, Case{false, 1, 1}, Case{true, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << "quit before " << c.quitBefore << ", on frame " << c.quitOnFrame);
        Engine engine(test::Options());
        auto* quitter = GameObject::Create("quitter")->AddComponent<Quitter>();
        quitter->quitOnFrame = c.quitOnFrame;
        if (c.quitBefore) engine.Quit();
        engine.RunFrames(10, 0.02);
        EXPECT_EQ(Time::frameCount(), c.frames);
        EXPECT_EQ(quitter->updates, c.frames);
    }
}

} // namespace
} // namespace kt
