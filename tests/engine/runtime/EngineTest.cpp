// The engine as its runners see it: when its loops stop, what its content check reports, and what
// one engine leaves to the next.
#include "TestEngine.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/ShapeMesh.h"
#include "engine/scene/Layers.h"
#include "engine/services/Log.h"
#include "engine/services/Random.h"
#include "engine/ui/Fonts.h"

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

// A content folder of its own with the given layers.json, physics.json and build.json (nullptr: no
// such file).
class ContentFolder {
public:
    ContentFolder(const char* layers, const char* physics, const char* build = nullptr) {
        std::filesystem::create_directories(dir_);
        if (layers) std::ofstream(dir_ / "layers.json") << layers;
        if (physics) std::ofstream(dir_ / "physics.json") << physics;
        if (build) std::ofstream(dir_ / "build.json") << build;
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
        const char* build = nullptr;
    };
    const ContentFolder probe(nullptr, nullptr);
    const Case cases[] = {
        {"{\"layers\": [\"Default\",\n  \"Rider\",\n  \"Rider\"]}", nullptr,
         probe.Path("layers.json") + ":3: layer 2: 'Rider' is listed twice", -1},
        {"{\"layers\": [\"Default\",\n  \"Rider\"", nullptr, probe.Path("layers.json") + ":2:", -1},
        {"{\"layers\": [\"Default\",\n  7]}", "{}",
         probe.Path("layers.json") + ":2: layer 1: expected a string, got a number", -1},
        {kLayers, "{\n  \"ignoreTriggers\": [[\"Rider\", \"Lava\"]]\n}",
         probe.DisplayPath("physics.json") + ":2: field 'ignoreTriggers[0]': unknown layer 'Lava'", 1},
        {kLayers, "[1,", probe.DisplayPath("physics.json") + ":1:", 1},
        {kLayers, nullptr, "", 1},
        {kLayers, "{\"ignoreTriggers\": [[\"Rider\", \"Trigger\"]]}", "", 1},
        // Without a build list no scene has a name: a broken one is the content's error, not an empty list.
        {kLayers, nullptr, probe.DisplayPath("build.json") + ":2: expected a scene name, got a number", 1,
         "{\"scenes\": [\"Park\",\n  3]}"},
        {kLayers, nullptr, probe.DisplayPath("build.json") + ":1:", 1, "{\"scenes\": "},
        {kLayers, nullptr, "", 1, "{\"scenes\": [\"Park\"]}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layers << " / " << (c.physics ? c.physics : "(none)") << " / "
                                        << (c.build ? c.build : "(none)"));
        const ContentFolder folder(c.layers, c.physics, c.build);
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

// What one engine's run shows: its first random numbers and the warnings it logged.
struct RunRecord {
    std::vector<uint64_t> numbers;
    std::vector<std::string> warnings;
};

// Draws numbers, then provokes each once-only warning twice: an unknown shape finish, a font family
// that is not installed, an input player that does not exist.
RunRecord RunOneEngine() {
    RunRecord record;
    ScopedLogCapture log;
    Engine engine(test::Options());
    for (int i = 0; i < 4; ++i)
        record.numbers.push_back(Random::NextU64());
    for (int pass = 0; pass < 2; ++pass) {
        auto* shape = GameObject::Create("shape")->AddComponent<ShapeMesh>();
        shape->material = "Velvet";
        shape->Rebuild();
        (void)Fonts::Get("Kickturn Missing Sans", false, false, 16);
        (void)Input::GetPlayer("Nobody");
        engine.Frame(0.02);
    }
    for (const auto& entry : log.entries())
        if (entry.level != LogLevel::Info) record.warnings.push_back(entry.text);
    return record;
}

TEST(EngineSequence, ASecondEngineDrawsTheSameNumbersAndSaysTheSameWarnings) {
    const RunRecord first = RunOneEngine();
    for (const char* said :
         {"no finish 'Velvet'", "Kickturn Missing Sans", "no input player named 'Nobody'"}) {
        SCOPED_TRACE(said);
        EXPECT_EQ(std::count_if(first.warnings.begin(), first.warnings.end(),
                                [&](const std::string& w) { return w.find(said) != std::string::npos; }),
                  1);
    }
    const RunRecord second = RunOneEngine();
    EXPECT_EQ(second.numbers, first.numbers);
    EXPECT_EQ(second.warnings, first.warnings);
}

// An engine made while another runs (a test's second engine) leaves the outer engine's random
// stream where it was.
TEST(EngineSequence, AnInnerEngineGivesTheOuterItsRandomStreamBack) {
    std::vector<uint64_t> alone, interrupted;
    {
        Engine outer(test::Options());
        for (int i = 0; i < 3; ++i)
            alone.push_back(Random::NextU64());
    }
    {
        Engine outer(test::Options());
        interrupted.push_back(Random::NextU64());
        {
            EngineOptions options = test::Options();
            options.randomSeed = 7;
            Engine inner(options);
            (void)Random::NextU64();
        }
        interrupted.push_back(Random::NextU64());
        interrupted.push_back(Random::NextU64());
    }
    EXPECT_EQ(interrupted, alone);
}

} // namespace
} // namespace kt
