// The engine: the frame loop and what it owns. Above every subsystem (it makes the scene manager,
// loads the layers, opens the settings store and runs the systems); beneath the game.
//
// `Engine` fills the `EngineContext` that components and subsystems read (the world, the clocks,
// the delayed work, the services; core/EngineContext.h) and adds what only the game and its runners
// need: the frame itself, the settings store and the check of the engine's own content files. The caller of
// `Frame` owns the clock: the windowed game passes the measured frame time, the headless runner and the tests
// pass fixed values, so a run is reproducible.
#pragma once

#include "engine/core/EngineContext.h"
#include "engine/core/Result.h"
#include "engine/services/Random.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kt {

class SettingsStore;

struct EngineOptions {
    // Folder of scenes, templates and other data; empty: $KICKTURN_CONTENT_DIR, else the source tree's.
    std::string contentDir;
    // Folder of the settings store; empty: the user's data folder ($KICKTURN_DATA_DIR overrides it).
    std::string dataDir;
    // Keep settings in memory only (tests that do not test persistence).
    bool inMemorySettings = false;
    uint64_t randomSeed = Random::kDefaultSeed;
};

class Engine : public EngineContext {
public:
    // Becomes the current engine with a random stream of its own (seeded from the options) and its
    // own once-only warnings (core/OncePerEngine.h); reads content/layers.json and checks
    // content/physics.json and the build list (see contentStatus). The engine it replaces, with its random
    // stream, is current again once this one is destroyed.
    explicit Engine(EngineOptions options = {});
    ~Engine();

    // The current engine (EngineContext::Current, which is always an Engine).
    static Engine& Current();

    // Whether the engine's own content files were read: the first problem in layers.json,
    // build.json or physics.json, its message naming that file and line. A missing physics.json or
    // build.json is no problem (the physics runs on its defaults; no scene has a build index). Either way the
    // engine runs, on the default layers where layers.json was refused, so a runner that cannot go on with
    // bad content prints the message and exits before loading a scene; scenes would otherwise report the
    // layers they cannot find.
    const Status& contentStatus() const { return contentStatus_; }

    // Runs one frame that stands for `realDeltaSeconds` of real time.
    void Frame(double realDeltaSeconds);
    // Runs up to `frames` frames, fewer once Quit is requested (checked before each frame).
    void RunFrames(int frames, double realDeltaSeconds);

    // Opened on first use, so that runs which never touch settings never touch the disk.
    SettingsStore& settings();

    int targetFrameRate = 60;

private:
    void RunFixedSteps();
    void ForEachSystem(void (EngineSystem::*hook)());
    Status LoadContent();

    EngineOptions options_;
    Status contentStatus_ = Success();
    std::unique_ptr<Layers> ownedLayers_;
    std::unique_ptr<SceneManager> ownedScenes_;
    std::unique_ptr<SettingsStore> settings_;
    std::vector<EngineSystem*> walking_; // the copy a hook walks (reused: no allocation per frame)
    Random::State outerRandom_;          // the stream of the engine this one replaced
};

} // namespace kt
