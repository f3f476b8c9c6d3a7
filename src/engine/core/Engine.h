// The engine: the world of objects, the clocks, delayed work, scenes and services, and the frame.
//
// One engine is current at a time (the game has one; each test makes its own). Components reach it
// through the static front ends (`Time`, `GameObject::Create`, `Destroy`, `SceneManager`, ...), which
// all read `Engine::Current()`. The caller of `Frame` owns the clock: the windowed game passes the
// measured frame time, the headless runner and the tests pass fixed values, so a run is reproducible.
#pragma once

#include "engine/time/Time.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace kt {

class World;
class Scheduler;
class SceneManager;
class SettingsStore;
class Layers;

struct EngineOptions {
    // Folder of scenes, templates and other data; empty: $KICKTURN_CONTENT_DIR, else the source tree's.
    std::string contentDir;
    // Folder of the settings store; empty: the user's data folder ($KICKTURN_DATA_DIR overrides it).
    std::string dataDir;
    // Keep settings in memory only (tests that do not test persistence).
    bool inMemorySettings = false;
    uint64_t randomSeed = 0x4B69636B7475726EULL;
};

// A part of the platform (physics, input, rendering, audio) that the frame loop calls at fixed points.
// Systems are called in increasing `order()`, then in the order they were added.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual int order() const { return 0; } // input 0, physics 100, rendering 200, audio 300
    virtual void BeginFrame() {}            // before the fixed steps: read devices
    virtual void BeginFixedStep() {}        // before the fixed updates of a step
    virtual void EndFixedStep() {}          // after them: step the physics, deliver trigger notices
    virtual void Update() {}                // after the components' updates: tweens, animation poses
    virtual void Render() {}                // after the late updates
    virtual void EndFrame() {}              // after destruction and scene switches
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static bool HasCurrent();

    // Runs one frame that stands for `realDeltaSeconds` of real time.
    void Frame(double realDeltaSeconds);
    void RunFrames(int frames, double realDeltaSeconds);

    World& world() { return *world_; }
    TimeState& time() { return time_; }
    Scheduler& scheduler() { return *scheduler_; }
    SceneManager& scenes() { return *scenes_; }
    const Layers& layers() const { return *layers_; }
    // Opened on first use, so that runs which never touch settings never touch the disk.
    SettingsStore& settings();
    const std::string& contentDir() const { return contentDir_; }
    std::string ContentPath(const std::string& relative) const { return contentDir_ + "/" + relative; }

    void AddSystem(EngineSystem* system);
    void RemoveSystem(EngineSystem* system);

    // A platform service of this engine (the physics world, the input layer, ...), made on first use
    // with `T(Engine&)`. Services outlive every object of the world and are destroyed in reverse order
    // of creation; one that is an EngineSystem is added to the frame loop.
    template <class T> T& Service() {
        const std::type_index key(typeid(T));
        for (auto& [type, service] : services_)
            if (type == key) return *static_cast<T*>(service->get());
        auto made = std::make_unique<Holder<T>>(*this);
        T& service = made->value;
        services_.emplace_back(key, std::move(made));
        if constexpr (std::is_base_of_v<EngineSystem, T>) AddSystem(&service);
        return service;
    }

    int targetFrameRate = 60;
    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

private:
    struct AnyService {
        virtual ~AnyService() = default;
        void* get() { return Address(); }
        virtual void* Address() = 0;
    };
    template <class T> struct Holder final : AnyService {
        explicit Holder(Engine& engine) : value(engine) {}
        void* Address() override { return &value; }
        T value;
    };

    void RunFixedSteps();
    void ForEachSystem(void (EngineSystem::*hook)());

    EngineOptions options_;
    std::string contentDir_;
    TimeState time_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<World> world_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<Layers> layers_;
    std::unique_ptr<SettingsStore> settings_;
    std::vector<EngineSystem*> systems_;
    std::vector<EngineSystem*> walking_; // the copy a hook walks (reused: no allocation per frame)
    std::vector<std::pair<std::type_index, std::unique_ptr<AnyService>>> services_;
    Engine* previous_ = nullptr;
    bool quitRequested_ = false;
};

} // namespace kt
