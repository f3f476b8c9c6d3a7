#include "engine/runtime/Engine.h"

#include "engine/core/Scheduler.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/scene/JsonSource.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/DataDir.h"
#include "engine/services/Log.h"
#include "engine/services/Random.h"
#include "engine/services/SettingsStore.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace kt {

namespace {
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
    : EngineContext(ResolveContentDir(options.contentDir)), options_(std::move(options)),
      outerRandom_(Random::GetState()) {
    Random::InitState(options_.randomSeed);
    contentStatus_ = LoadContent();
}

Engine::~Engine() {
    DestroyObjectsAndServices();
    Random::SetState(outerRandom_);
}

Engine& Engine::Current() { return static_cast<Engine&>(EngineContext::Current()); }

// The layers first: physics.json names layers, and every scene and template after it; then the build
// list, without which no scene has a name.
Status Engine::LoadContent() {
    Status status = Success();
    auto layers = Layers::Load(ContentPath("layers.json"));
    if (layers) {
        ownedLayers_ = std::make_unique<Layers>(std::move(layers).value());
    } else {
        Log::Error(layers.error().message);
        status = layers.error();
        ownedLayers_ = std::make_unique<Layers>();
    }
    layers_ = ownedLayers_.get();
    ownedScenes_ = std::make_unique<SceneManager>(*this);
    scenes_ = ownedScenes_.get();
    if (!status) return status;
    if (!ownedScenes_->buildListStatus()) return ownedScenes_->buildListStatus();

    // Read again, and logged, by the physics world when a scene first needs it; here only checked,
    // so that a bad file is reported before any scene runs on the defaults.
    const std::string physics = ContentPath("physics.json");
    std::error_code ec;
    if (!std::filesystem::exists(physics, ec)) return status;
    auto source = JsonSource::Load(physics, ContentDisplayPath("physics.json"));
    if (!source) return source.error();
    auto settings = PhysicsSettings::Parse(source.value(), *ownedLayers_);
    if (!settings) return settings.error();
    return status;
}

SettingsStore& Engine::settings() {
    if (!settings_) {
        settings_ = options_.inMemorySettings
                        ? SettingsStore::OpenInMemory()
                        : SettingsStore::Open(options_.dataDir.empty() ? UserDataDir() : options_.dataDir);
    }
    return *settings_;
}

// A system made during a hook (a component enabled by a tween's completion makes the effects service)
// joins the list at once but is first called at the next hook: the walk goes over a copy.
void Engine::ForEachSystem(void (EngineSystem::*hook)()) {
    walking_.assign(systems_.begin(), systems_.end());
    for (EngineSystem* system : walking_)
        (system->*hook)();
}

// One frame, in this order:
//   1. clocks: real time clamped to maximumDeltaTime (0.1 s) is the frame's unscaled time, times the
//      time scale its game time; frameCount, time, unscaledTime and realtimeSinceStartup advance
//   2. systems' BeginFrame: the user statistics deliver the replies asked for last frame, in request
//      order; the interface handles the pointer events queued since the last frame; then input reads
//      its devices
//   3. fixed steps, as many as the accumulated game time holds (epsilon 1e-9), each:
//        systems' BeginFixedStep (input edges since the previous step); pending Starts;
//        FixedUpdate of every component; systems' EndFixedStep (the physics step and its trigger
//        notices, then the renderer records the poses it left); inside a step deltaTime is the step
//        and unscaledDeltaTime the real time it stands for
//   4. pending Starts (a component's Start always precedes its first FixedUpdate or Update)
//   5. Update of every component, then systems' Update (the interface's controls, animation poses,
//      then tweens)
//   6. delayed work: named operations and delayed destruction that are due, then routines
//   7. LateUpdate of every component
//   8. systems' Render: effects simulate, then the renderer draws
//   9. end of frame: destruction of what was destroyed during the frame (OnDisable, OnDestroy,
//      weak references empty from here on), then a requested scene switch
//  10. systems' EndFrame: audio brings its sources in line with what the frame left
// Every pass walks components in creation order. Every systems' step calls the systems in
// SystemOrder (core/EngineSystem.h): Interface, Input, Physics, Animation, Tweens, Effects, Render,
// Audio, whichever of them a scene happened to make first.
void Engine::Frame(double realDeltaSeconds) {
    TimeState& t = time();
    const double real = std::max(0.0, realDeltaSeconds);
    t.unscaledDeltaTime = std::min(real, t.maximumDeltaTime);
    t.deltaTime = t.unscaledDeltaTime * t.timeScale;
    t.frameCount += 1;
    t.time += t.deltaTime;
    t.unscaledTime += t.unscaledDeltaTime;
    t.realtimeSinceStartup += real;

    ForEachSystem(&EngineSystem::BeginFrame);
    RunFixedSteps();
    world().RunStarts();
    world().RunUpdate();
    ForEachSystem(&EngineSystem::Update);
    scheduler().RunFrame();
    world().RunLateUpdate();
    ForEachSystem(&EngineSystem::Render);
    world().DestroyMarked();
    scenes().SwitchIfReady();
    ForEachSystem(&EngineSystem::EndFrame);
}

void Engine::RunFixedSteps() {
    TimeState& t = time();
    t.accumulator += t.deltaTime;
    while (t.accumulator >= t.fixedDeltaTime - kStepEpsilon) {
        t.accumulator -= t.fixedDeltaTime;
        t.fixedTime += t.fixedDeltaTime;
        t.fixedStepCount += 1;
        t.inFixedTimeStep = true;
        ForEachSystem(&EngineSystem::BeginFixedStep);
        world().RunStarts();
        world().RunFixedUpdate();
        ForEachSystem(&EngineSystem::EndFixedStep);
        t.inFixedTimeStep = false;
    }
}

void Engine::RunFrames(int frames, double realDeltaSeconds) {
    for (int i = 0; i < frames && !quitRequested(); ++i)
        Frame(realDeltaSeconds);
}

} // namespace kt
