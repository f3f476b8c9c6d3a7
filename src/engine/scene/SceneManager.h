// Scenes: the build list, the active scene, and loading by name or build index.
//
// content/build.json lists the scenes of the build ({"scenes": ["Park", ...]}); a scene's build index
// is its position there, and its file is content/scenes/NAME.json. `LoadScene` switches at the end of
// the current frame. `LoadSceneAsync` prepares the scene over the following frames, reporting a
// progress from 0 to 0.9 while it reads and parses the file, and switches at the end of the frame on
// which it is ready and allowed to activate; then progress is 1 and `isDone` true. The scene is built
// at the switch, so a problem inside it (as opposed to in its JSON) shows only then: the operation
// ends failed at that frame, with progress left below 1. A switch destroys every object not kept with
// DontDestroyOnLoad (OnDisable, OnDestroy) and awakens the new scene's. A scene that does not load is
// reported in the log and the current scene stays.
#pragma once

#include "engine/core/Event.h"
#include "engine/core/Result.h"
#include "engine/scene/JsonSource.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kt {

class EngineContext;

class AsyncOperation {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool failed() const { return failed_; }
    const std::string& sceneName() const { return scene_; }
    // While false, the operation stops at 0.9 and the switch waits.
    bool allowSceneActivation = true;

private:
    friend class SceneManager;
    std::string scene_;
    std::string file_;
    std::string display_;
    std::optional<JsonSource> source_;
    int stage_ = 0;
    float progress_ = 0.0f;
    bool done_ = false;
    bool failed_ = false;
};

class SceneManager {
public:
    explicit SceneManager(EngineContext& engine);
    ~SceneManager();

    // Front end for components: act on the current engine.
    static void LoadScene(std::string_view name);
    static void LoadScene(int buildIndex);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    static std::string GetActiveSceneName();
    static int GetActiveSceneBuildIndex();
    // Raised after a scene has been switched to and awakened: (name, build index).
    static Event<std::string, int>& sceneLoaded();

    // Builds a scene at once, by name or by file path: start-up, tools and tests.
    Status LoadNow(std::string_view nameOrFile);
    // Runs at the end of each frame: advances background loads and performs a due switch.
    void SwitchIfReady();

    Result<const JsonSource*> GetTemplate(const std::string& name);

    const std::vector<std::string>& buildList() const { return buildList_; }
    // Whether content/build.json was read (a missing file is no problem: no scene has an index); when
    // it was not, the build list is empty and the message names the file and line.
    const Status& buildListStatus() const { return buildListStatus_; }
    int BuildIndexOf(std::string_view name) const;
    const std::string& activeSceneName() const { return activeName_; }
    int activeBuildIndex() const { return activeIndex_; }

private:
    struct Target {
        std::string name;
        std::string file;
        std::string display;
    };
    std::optional<Target> Locate(std::string_view nameOrFile) const;
    std::optional<Target> LocateIndex(int buildIndex) const;
    Status Switch(const Target& target, const JsonSource& source);
    std::shared_ptr<AsyncOperation> StartAsync(std::optional<Target> target, std::string requested);

    EngineContext& engine_;
    std::vector<std::string> buildList_;
    Status buildListStatus_ = Success();
    std::string activeName_;
    int activeIndex_ = -1;
    std::optional<Target> pending_;
    std::vector<std::shared_ptr<AsyncOperation>> loads_;
    std::map<std::string, std::unique_ptr<JsonSource>> templates_;
};

} // namespace kt
