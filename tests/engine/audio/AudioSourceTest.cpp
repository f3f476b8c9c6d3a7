// The audio source's own state, with no audio system (headless).
#include "engine/audio/AudioSource.h"

#include "TestEngine.h"

#include <gtest/gtest.h>

namespace kt {
namespace {

TEST(AudioSourceHeadless, PendingOneShotsAreDroppedOnceAWholeFramePassed) {
    Engine engine(test::Options());
    AudioSource* source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    engine.Frame(0.02);
    source->PlayOneShot({"Land"}); // between frames
    engine.Frame(0.02);
    EXPECT_EQ(source->pendingOneShots().size(), 1u); // a back end would have taken it at this frame's end
    source->PlayOneShot({"Crash"});
    engine.Frame(0.02);
    ASSERT_EQ(source->pendingOneShots().size(), 1u);
    EXPECT_EQ(source->pendingOneShots()[0].clip.name, "Crash");
    engine.Frame(0.02);
    EXPECT_TRUE(source->pendingOneShots().empty());
    EXPECT_EQ(source->oneShotCount(), 2u);
}

} // namespace
} // namespace kt
