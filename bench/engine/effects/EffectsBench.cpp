// The cost of effects in a frame: a busy landing's worth of particle systems and a few trails, against
// a frame of an empty world (the renderer with the null back end only) in the same run.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/TrailRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Engine.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

kt::EngineOptions BenchOptions() {
    kt::EngineOptions options;
    options.inMemorySettings = true;
    return options;
}

// `systems` looping systems of about 250 live particles each (rate 250/s, lives of 1 s), with gravity
// off so that the physics world is not made, and `trails` trails circling at 8 m/s.
void BM_EffectsFrame(benchmark::State& state) {
    const int systems = static_cast<int>(state.range(0));
    const int trails = static_cast<int>(state.range(1));
    kt::Engine engine(BenchOptions());
    kt::GameObject::Create("Camera")->AddComponent<kt::Camera>()->transform().SetPosition({0, 5, -10});
    (void)engine.Service<kt::Renderer>();
    for (int i = 0; i < systems; ++i) {
        kt::GameObject* object = kt::GameObject::Create("Sparks");
        object->SetActive(false);
        auto* system = object->AddComponent<kt::ParticleSystem>();
        system->rateOverTime = 250.0f;
        system->startLifetime = 1.0f;
        system->startSpeed = {1.0f, 4.0f};
        system->startSize = {0.05f, 0.2f};
        system->shape = {kt::ParticleShapeType::Sphere, 0.3f};
        system->colorOverLifetime.keys = {{0.0f, kt::Color::White}, {1.0f, kt::Color::Clear}};
        system->sizeOverLifetime = kt::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.2f);
        object->SetActive(true);
    }
    std::vector<kt::TrailRenderer*> made;
    for (int i = 0; i < trails; ++i) {
        auto* trail = kt::GameObject::Create("Trail")->AddComponent<kt::TrailRenderer>();
        trail->time = 0.5f;
        trail->minVertexDistance = 0.05f;
        made.push_back(trail);
    }
    double t = 0.0;
    auto frame = [&] {
        t += 1.0 / 60.0;
        for (size_t i = 0; i < made.size(); ++i) {
            const double a = t * 2.0 + static_cast<double>(i);
            made[i]->transform().SetPosition(
                {static_cast<float>(4.0 * std::cos(a)), 0.2f, static_cast<float>(4.0 * std::sin(a))});
        }
        engine.Frame(1.0 / 60.0);
    };
    for (int i = 0; i < 90; ++i)
        frame(); // fill to the steady state, outside the timed loop
    for (auto _ : state)
        frame();
    state.counters["billboards"] =
        static_cast<double>(engine.Service<kt::Renderer>().lastFrame().billboards.size());
}
BENCHMARK(BM_EffectsFrame)->Args({0, 0})->Args({8, 2})->Args({32, 4});

} // namespace
