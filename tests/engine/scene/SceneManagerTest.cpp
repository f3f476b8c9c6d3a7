// The build list, the active scene, and switching scenes at once, at the end of a frame and in the
// background.
#include "TestEngine.h"

#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kt {
namespace {

using test::Calls;
using test::CallsOf;
using test::MakeRecorder;
using Seq = std::vector<std::string>;

// Covers scene switches at once, at the end of a frame and in the background. Each test starts in
// load_base and checks the active scene's name and index, the objects found in the world and, for
// background loads, the operation's progress. RunUntilDone steps frames and requires the old scene
// to stay active until the operation ends. Recorder components log their hooks under a label in a
// shared list, which Saw searches to tell whether an object was disabled or destroyed.
bool Saw(const std::string& label, const std::string& hook) {
    const Seq calls = CallsOf(label);
    return std::find(calls.begin(), calls.end(), hook) != calls.end();
}

class SceneSwitch : public ::testing::Test {
protected:
    void SetUp() override {
        // The call list is shared between tests, so it is emptied before this one's scene loads.
        Calls().clear();
        const Status loaded = engine.scenes().LoadNow("load_base");
        ASSERT_TRUE(loaded.ok()) << loaded.error().message;
    }

    // Runs frames until `op` is done (at most `limit`), noting its progress after each unfinished one.
    int RunUntilDone(const AsyncOperation& op, std::vector<float>& progress, int limit = 20) {
        int frames = 0;
        // The limit turns a load that never finishes into a failed check in the caller instead of
        // a hang.
        while (!op.isDone() && frames < limit) {
            EXPECT_EQ(SceneManager::GetActiveSceneName(), "load_base") << "frame " << frames;
            engine.Frame(0.02);
            ++frames;
            // Progress is not noted after the finishing frame, so callers can require the last
            // noted value to be below 1.
            if (!op.isDone()) progress.push_back(op.progress());
        }
        return frames;
    }

    Engine engine{test::Options()};
};

TEST_F(SceneSwitch, BuildListGivesNamesAndIndices) {
    SceneManager& scenes = engine.scenes();
    // A scene's build index is its place in this list. load_loose can still be loaded by name but
    // has no place, so its index is -1.
    EXPECT_EQ(scenes.buildList(), (std::vector<std::string>{"load_base", "load_park"}));
    EXPECT_EQ(scenes.BuildIndexOf("load_park"), 1);
    EXPECT_EQ(scenes.BuildIndexOf("load_loose"), -1);
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "load_base");
    EXPECT_EQ(SceneManager::GetActiveSceneBuildIndex(), 0);

    // LoadNow switches before it returns, unlike LoadScene below, which waits for the frame.
    ASSERT_TRUE(scenes.LoadNow("load_loose").ok());
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "load_loose");
    EXPECT_EQ(SceneManager::GetActiveSceneBuildIndex(), -1);

    SceneManager::LoadScene(1);
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "load_loose")
        << "the switch waits for the end of the frame";
    EXPECT_NE(engine.world().Find("Loose"), nullptr);
    engine.Frame(0.02);
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "load_park");
    EXPECT_EQ(SceneManager::GetActiveSceneBuildIndex(), 1);
    EXPECT_EQ(engine.world().Find("Loose"), nullptr);
    EXPECT_NE(engine.world().Find("Rail"), nullptr);

    ScopedLogCapture log;
    // The list has indices 0 and 1, so 2 is one past the end: the request is logged once and the
    // current scene stays.
    SceneManager::LoadScene(2);
    engine.Frame(0.02);
    EXPECT_EQ(log.sink().Count("no scene at build index 2"), 1);
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "load_park");
}

TEST_F(SceneSwitch, BackgroundLoadRisesThenSwitchesKeepingOnlyPersistentObjects) {
    GameObject* keeper = &MakeRecorder("keeper")->gameObject();
    DontDestroyOnLoad(keeper);
    MakeRecorder("litter");
    // Checked after the switch to show that the very same object survived, not a copy with the
    // same name.
    const Ref<GameObject> kept(keeper);

    auto op = SceneManager::LoadSceneAsync("load_park");
    EXPECT_FALSE(op->isDone());
    // Starts with the progress before the first frame, so front() is the initial 0. A load of
    // three frames would give three entries: this one and one for each of the two unfinished
    // frames.
    std::vector<float> progress{op->progress()};
    const int frames = RunUntilDone(*op, progress);

    ASSERT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_GT(frames, 1) << "the switch comes on a later frame than the first";
    EXPECT_EQ(progress.front(), 0.0f);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_GT(progress.back(), 0.0f);
    EXPECT_LT(progress.back(), 1.0f);
    EXPECT_EQ(op->progress(), 1.0f);

    EXPECT_EQ(SceneManager::GetActiveSceneName(), "load_park");
    EXPECT_EQ(SceneManager::GetActiveSceneBuildIndex(), 1);
    EXPECT_EQ(engine.world().Find("Ground"), nullptr);
    EXPECT_NE(engine.world().Find("Bowl"), nullptr);
    EXPECT_EQ(kept.Get(), keeper);
    // The persistent object must not even be disabled for a moment during the switch.
    EXPECT_FALSE(Saw("keeper", "OnDisable") || Saw("keeper", "OnDestroy"));
    const Seq litter = CallsOf("litter");
    // Guards the step back of two from the end below, which needs at least two calls.
    ASSERT_GE(litter.size(), 2u);
    // Only the last two calls matter here, whatever hooks ran earlier. The braces build a Seq from
    // the iterator range, as iterators cannot become strings.
    EXPECT_EQ((Seq{litter.end() - 2, litter.end()}), (Seq{"OnDisable", "OnDestroy"}));
}

TEST_F(SceneSwitch, HeldActivationStaysAtNinetyPercentUntilAllowed) {
    auto op = SceneManager::LoadSceneAsync(1);
    // Set before any frame runs, so the load cannot switch scenes first.
    op->allowSceneActivation = false;
    engine.RunFrames(10, 0.02);
    EXPECT_FALSE(op->isDone());
    // 0.9 is where a finished but held load waits; 1 is reached only with the switch.
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "load_base");
    EXPECT_NE(engine.world().Find("Ground"), nullptr);

    op->allowSceneActivation = true;
    // The scene is already loaded, so one frame is enough for the switch.
    engine.Frame(0.02);
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "load_park");
}

TEST_F(SceneSwitch, BackgroundLoadOfABadSceneFailsAndKeepsTheCurrentScene) {
    struct Case {
        const char* scene;
        const char* message;
    };
    const Case cases[] = {
        {"bad_component",
         "data/scenes/bad_component.json:6: object 'Rider' component 'LoadNope': unknown component type"},
        {"load_nowhere", "data/scenes/load_nowhere.json: cannot open the file"},
    };
    const size_t before = engine.world().objects().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        ScopedLogCapture log;
        auto op = SceneManager::LoadSceneAsync(c.scene);
        std::vector<float> progress;
        RunUntilDone(*op, progress);
        EXPECT_TRUE(op->isDone());
        EXPECT_TRUE(op->failed());
        // A failed operation is done too, so isDone alone does not mean success; failed() tells
        // the two apart, and progress stays below 1.
        EXPECT_LT(op->progress(), 1.0f);
        EXPECT_EQ(log.sink().Count(c.message), 1);
        EXPECT_EQ(SceneManager::GetActiveSceneName(), "load_base");
        EXPECT_EQ(engine.world().objects().size(), before);
    }
}

} // namespace
} // namespace kt
