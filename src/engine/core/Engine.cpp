#include "engine/core/Engine.h"

#include "engine/core/World.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/DataDir.h"
#include "engine/services/Log.h"
#include "engine/services/Random.h"
#include "engine/services/SettingsStore.h"
#include "engine/time/Scheduler.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

namespace kt {

namespace {
Engine* g_current = nullptr;

// Fixed steps tolerate this much rounding in the accumulator, so that ten frames of 0.002 s of game
// time make exactly one step of 0.02 s.
constexpr double kStepEpsilon = 1e-9;

std::string ResolveContentDir(const std::string& configured) {
    if (!configured.empty()) return configured;
    if (const char* env = std::getenv("KICKTURN_CONTENT_DIR"); env && *env) return env;
    return KICKTURN_CONTENT_DIR;
}
} // namespace

Engine::Engine(EngineOptions options)
    : options_(std::move(options)), contentDir_(ResolveContentDir(options_.contentDir)) {
    previous_ = g_current;
    g_current = this;
    Random::InitState(options_.randomSeed);
    scheduler_ = std::make_unique<Scheduler>();
    world_ = std::make_unique<World>();
    layers_ = std::make_unique<Layers>(Layers::LoadOrDefault(ContentPath("layers.json")));
    scenes_ = std::make_unique<SceneManager>(*this);
}

Engine::~Engine() {
    // Objects go first, while the scheduler and the services they may call in OnDestroy still exist.
    world_->DestroyAll();
    scheduler_->Clear();
    systems_.clear();
    while (!services_.empty())
        services_.pop_back();
    g_current = previous_;
}

Engine& Engine::Current() {
    assert(g_current && "no engine: create a kt::Engine first");
    return *g_current;
}

bool Engine::HasCurrent() { return g_current != nullptr; }

SettingsStore& Engine::settings() {
    if (!settings_) {
        settings_ = options_.inMemorySettings
                        ? SettingsStore::OpenInMemory()
                        : SettingsStore::Open(options_.dataDir.empty() ? UserDataDir() : options_.dataDir);
    }
    return *settings_;
}

void Engine::AddSystem(EngineSystem* system) {
    if (std::find(systems_.begin(), systems_.end(), system) != systems_.end()) return;
    systems_.push_back(system);
    std::stable_sort(systems_.begin(), systems_.end(),
                     [](const EngineSystem* a, const EngineSystem* b) { return a->order() < b->order(); });
}

void Engine::RemoveSystem(EngineSystem* system) { std::erase(systems_, system); }

// A system made during a hook (a component enabled by a tween's completion makes the effects service)
// joins the list at once but is first called at the next hook: the walk goes over a copy.
void Engine::ForEachSystem(void (EngineSystem::*hook)()) {
    walking_.assign(systems_.begin(), systems_.end());
    for (size_t i = 0; i < walking_.size(); ++i) {
        EngineSystem* s = walking_[i];
        // One removed during the walk (a service torn down) is skipped.
        if (std::find(systems_.begin(), systems_.end(), s) == systems_.end()) continue;
        (s->*hook)();
    }
}

// One frame, in this order:
//   1. clocks: real time clamped to maximumDeltaTime (0.1 s) is the frame's unscaled time, times the
//      time scale its game time; frameCount, time, unscaledTime and realtimeSinceStartup advance
//   2. systems: BeginFrame (devices are read)
//   3. fixed steps, as many as the accumulated game time holds (epsilon 1e-9), each:
//        systems' BeginFixedStep (input edges since the previous step); pending Starts;
//        FixedUpdate of every component; systems' EndFixedStep (physics step and
//        trigger notices); inside a step deltaTime is the step and unscaledDeltaTime the real time it
//        stands for
//   4. pending Starts (a component's Start always precedes its first FixedUpdate or Update)
//   5. Update of every component, then systems' Update (tweens, animation poses)
//   6. delayed work: named operations and delayed destruction that are due, then routines
//   7. LateUpdate of every component
//   8. systems: Render (effects simulate, then the renderer draws)
//   9. end of frame: destruction of what was destroyed during the frame (OnDisable, OnDestroy,
//      weak references empty from here on), then a requested scene switch
//  10. systems: EndFrame
// Every pass walks components in creation order.
void Engine::Frame(double realDeltaSeconds) {
    TimeState& t = time_;
    const double real = std::max(0.0, realDeltaSeconds);
    t.unscaledDeltaTime = std::min(real, t.maximumDeltaTime);
    t.deltaTime = t.unscaledDeltaTime * t.timeScale;
    t.frameCount += 1;
    t.time += t.deltaTime;
    t.unscaledTime += t.unscaledDeltaTime;
    t.realtimeSinceStartup += real;

    ForEachSystem(&EngineSystem::BeginFrame);
    RunFixedSteps();
    world_->RunStarts();
    world_->RunUpdate();
    ForEachSystem(&EngineSystem::Update);
    scheduler_->RunFrame();
    world_->RunLateUpdate();
    ForEachSystem(&EngineSystem::Render);
    world_->DestroyMarked();
    scenes_->SwitchIfReady();
    ForEachSystem(&EngineSystem::EndFrame);
}

void Engine::RunFixedSteps() {
    TimeState& t = time_;
    t.accumulator += t.deltaTime;
    while (t.accumulator >= t.fixedDeltaTime - kStepEpsilon) {
        t.accumulator -= t.fixedDeltaTime;
        t.fixedTime += t.fixedDeltaTime;
        t.fixedStepCount += 1;
        t.inFixedTimeStep = true;
        ForEachSystem(&EngineSystem::BeginFixedStep);
        world_->RunStarts();
        world_->RunFixedUpdate();
        ForEachSystem(&EngineSystem::EndFixedStep);
        t.inFixedTimeStep = false;
    }
}

void Engine::RunFrames(int frames, double realDeltaSeconds) {
    for (int i = 0; i < frames; ++i)
        Frame(realDeltaSeconds);
}

} // namespace kt
