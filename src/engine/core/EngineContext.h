// The running engine as the layers beneath the frame loop see it: the world, the clocks, the delayed
// work, the content folder, and a registry of services made on first use.
//
// One engine is current at a time (the game has one; each test makes its own). Components and the
// subsystems (physics, input, rendering, scenes, ...) reach it through `EngineContext::Current()` or
// the static front ends built on it (`Time`, `GameObject::Create`, `Destroy`, `Physics`, ...), so
// that none of them includes the frame loop. The frame loop (runtime/Engine.h) is the one subclass:
// it makes the scene manager and the layers, which this header only names, and runs the systems that
// the registry collects.
#pragma once

#include "engine/core/EngineSystem.h"
#include "engine/core/Time.h"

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
class Layers;

class EngineContext {
public:
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    static EngineContext& Current();
    static bool HasCurrent();
    // Counts the engines made in this process (the first is 1): state kept across engines (the
    // warnings said once, see OncePerEngine.h) starts afresh when it changes.
    static uint64_t Serial();

    World& world() { return *world_; }
    TimeState& time() { return time_; }
    Scheduler& scheduler() { return *scheduler_; }
    SceneManager& scenes() { return *scenes_; }
    const Layers& layers() const { return *layers_; }
    const std::string& contentDir() const { return contentDir_; }
    std::string ContentPath(const std::string& relative) const { return contentDir_ + "/" + relative; }
    // How messages name a content file: the content folder's own name and the file's place in it
    // ("content/input/actions.json"), the same whichever machine the folder is on.
    std::string ContentDisplayPath(const std::string& relative) const;

    // A service of this engine (the physics world, the input layer, ...), made on first use with
    // `T(EngineContext&)`. Services outlive every object of the world and are destroyed in reverse
    // order of creation; one that is an EngineSystem joins the frame loop at its `order()`.
    template <class T> T& Service() {
        const std::type_index key(typeid(T));
        for (auto& [type, service] : services_)
            if (type == key) return *static_cast<T*>(service->Address());
        auto made = std::make_unique<Holder<T>>(*this);
        T& service = made->value;
        services_.emplace_back(key, std::move(made));
        if constexpr (std::is_base_of_v<EngineSystem, T>) AddSystem(&service);
        return service;
    }

    // Joins the frame loop, in SystemOrder (systems of one order in the order they joined).
    void AddSystem(EngineSystem* system);

    // Asks every loop of the engine (Engine::RunFrames, the game's window loop) to stop after the
    // frame in progress.
    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

protected:
    // Becomes the current engine; the one it replaces is current again once this one is gone.
    explicit EngineContext(std::string contentDir);
    ~EngineContext();

    // The subclass's teardown: objects first, while the delayed work and the services they may call
    // in OnDestroy still exist; then delayed work, the systems and the services.
    void DestroyObjectsAndServices();

    std::vector<EngineSystem*> systems_; // in calling order
    SceneManager* scenes_ = nullptr;     // owned by the subclass
    const Layers* layers_ = nullptr;     // owned by the subclass

private:
    struct AnyService {
        virtual ~AnyService() = default;
        virtual void* Address() = 0;
    };
    template <class T> struct Holder final : AnyService {
        explicit Holder(EngineContext& engine) : value(engine) {}
        void* Address() override { return &value; }
        T value;
    };

    std::string contentDir_;
    TimeState time_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<World> world_;
    std::vector<std::pair<std::type_index, std::unique_ptr<AnyService>>> services_;
    EngineContext* previous_ = nullptr;
    bool quitRequested_ = false;
};

} // namespace kt
