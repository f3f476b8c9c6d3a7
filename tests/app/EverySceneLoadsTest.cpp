// Every scene the game ships loads and runs: each of content/build.json's scenes by name, and each file
// in content/scenes by name and by path, built in a fresh engine and run for a second of frames, with
// no error in the log. A failure names the scene and what was said.
#include "app/ride/SimTrace.h"
#include "engine/platform/Platform.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kt {
namespace {

namespace fs = std::filesystem;

class ErrorLines final : public LogSink {
public:
    bool Wants(LogLevel level) const override { return level == LogLevel::Error; }
    bool WantsDeveloperLines() const override { return false; }
    void Write(LogLevel, std::string_view text) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};

// The scenes to load: the build list's names, then each scene file by its name and by its path.
std::vector<std::string> ShippedScenes() {
    Engine engine(EngineOptions{.contentDir = {}, .dataDir = {}, .inMemorySettings = true});
    std::vector<std::string> scenes = engine.scenes().buildList();
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(engine.ContentPath("scenes")))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        if (std::find(scenes.begin(), scenes.end(), file.stem().string()) == scenes.end())
            scenes.push_back(file.stem().string());
        scenes.push_back(file.string());
    }
    return scenes;
}

// Loads one scene in a fresh engine and runs it; the problems, each naming the scene.
std::vector<std::string> LoadAndRun(const std::string& scene, int frames) {
    std::vector<std::string> problems;
    auto errors = std::make_shared<ErrorLines>();
    ScopedLogSink listening(errors);
    Engine engine(EngineOptions{.contentDir = {}, .dataDir = {}, .inMemorySettings = true});
    if (!engine.contentStatus()) problems.push_back(engine.contentStatus().error().message);
    if (!engine.scenes().buildListStatus())
        problems.push_back(engine.scenes().buildListStatus().error().message);
    if (Status loaded = engine.scenes().LoadNow(scene); !loaded) {
        problems.push_back("does not load: " + loaded.error().message);
    } else {
        for (int i = 0; i < frames && !engine.quitRequested(); ++i)
            engine.Frame(1.0 / 60.0);
    }
    for (const std::string& line : errors->lines)
        problems.push_back("logged: " + line);
    for (std::string& problem : problems)
        problem = "scene '" + scene + "': " + problem;
    return problems;
}

TEST(ShippedScenes, EverySceneOfTheBuildListAndTheScenesFolderLoadsAndRuns) {
    const std::vector<std::string> scenes = ShippedScenes();
    ASSERT_FALSE(scenes.empty());
    std::vector<std::string> problems;
    for (const std::string& scene : scenes) {
        const std::vector<std::string> found = LoadAndRun(scene, 30);
        problems.insert(problems.end(), found.begin(), found.end());
    }
    std::string said;
    for (const std::string& problem : problems)
        said += problem + "\n";
    EXPECT_TRUE(problems.empty()) << said;
}

} // namespace
} // namespace kt
