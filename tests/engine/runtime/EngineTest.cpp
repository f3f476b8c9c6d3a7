// The engine as its runners see it: when its loops stop, what its content check reports, and what
// one engine leaves to the next.
#include "TestEngine.h"

#include "engine/core/Time.h"
#include "engine/scene/Layers.h"
#include "engine/services/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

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

// A content folder of its own with the given layers.json and physics.json (nullptr: no such file).
class ContentFolder {
public:
    ContentFolder(const char* layers, const char* physics) {
        std::filesystem::create_directories(dir_);
        if (layers) std::ofstream(dir_ / "layers.json") << layers;
        if (physics) std::ofstream(dir_ / "physics.json") << physics;
    }
    ~ContentFolder() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    EngineOptions Options() const {
        EngineOptions options = test::Options();
        options.contentDir = dir_.string();
        return options;
    }
    std::string Path(const char* file) const { return (dir_ / file).string(); }
    // As the engine names a file of its content folder: the folder's own name and the file.
    std::string DisplayPath(const char* file) const { return (dir_.filename() / file).string(); }

private:
    // Of this process: other checkouts may run the same tests at the same time.
    std::filesystem::path dir_ =
        std::filesystem::temp_directory_path() / ("kickturn-engine-content-" + std::to_string(getpid()));
};

// The engine's own files are reported under their own names and lines, not under the first scene
// that needs a layer; the engine still runs, on the default layers.
TEST(EngineContent, ABrokenLayersOrPhysicsFileIsReportedUnderItsOwnName) {
    constexpr const char* kLayers = "{\"layers\": [\"Default\", \"Rider\", \"Trigger\"]}";
    struct Case {
        const char* layers;
        const char* physics;
        std::string message; // empty: no problem
        int riderLayer;
    };
    const ContentFolder probe(nullptr, nullptr);
    const Case cases[] = {
        {"{\"layers\": [\"Default\",\n  \"Rider\",\n  \"Rider\"]}", nullptr,
         probe.Path("layers.json") + ":3: layer 'Rider' is listed twice", -1},
        {"{\"layers\": [\"Default\",\n  \"Rider\"", nullptr, probe.Path("layers.json") + ":2:", -1},
        {"{\"layers\": [\"Default\",\n  7]}", "{}",
         probe.Path("layers.json") + ":2: layer 1: expected a name", -1},
        {kLayers, "{\n  \"ignoreTriggers\": [[\"Rider\", \"Lava\"]]\n}",
         probe.DisplayPath("physics.json") + ":2: ignoreTriggers[0]: unknown layer 'Lava'", 1},
        {kLayers, "[1,", probe.DisplayPath("physics.json") + ":1:", 1},
        {kLayers, nullptr, "", 1},
        {kLayers, "{\"ignoreTriggers\": [[\"Rider\", \"Trigger\"]]}", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layers << " / " << (c.physics ? c.physics : "(none)"));
        const ContentFolder folder(c.layers, c.physics);
        ScopedLogCapture log;
        Engine engine(folder.Options());
        const Status& status = engine.contentStatus();
        if (c.message.empty()) {
            EXPECT_TRUE(status.ok()) << status.error().message;
        } else {
            ASSERT_FALSE(status.ok());
            EXPECT_EQ(status.error().message.rfind(c.message, 0), 0u) << status.error().message;
        }
        EXPECT_EQ(engine.layers().NameToLayer("Default"), 0);
        EXPECT_EQ(engine.layers().NameToLayer("Rider"), c.riderLayer);
    }
    EXPECT_TRUE(Engine(test::Options()).contentStatus().ok());
}

} // namespace
} // namespace kt
