// The cost of running tweens: a frame with 1,000 endless tweens (a moving transform each) against a
// frame of the same 1,000 objects standing still, and the cost of stopping one object's tweens among
// them (a page's entrance stops each element's tweens first).
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Engine.h"
#include "engine/tween/HashTween.h"
#include "engine/tween/Tweens.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

kt::EngineOptions BenchOptions() {
    kt::EngineOptions options;
    options.inMemorySettings = true;
    return options;
}

constexpr int kObjects = 1000;

std::vector<kt::GameObject*> MakeObjects() {
    std::vector<kt::GameObject*> objects;
    for (int i = 0; i < kObjects; ++i)
        objects.push_back(kt::GameObject::Create("element"));
    return objects;
}

void BM_TweenFrame_1000Fluent(benchmark::State& state) {
    kt::Engine engine(BenchOptions());
    for (kt::GameObject* o : MakeObjects())
        kt::Tweens::MoveLocalRelative(o->transform(), {0, 1, 0}, 0.5f).SetLoops(-1, kt::LoopType::Yoyo);
    engine.Frame(1.0 / 60.0);
    for (auto _ : state)
        engine.Frame(1.0 / 60.0);
    state.counters["tweens"] = kObjects;
}
BENCHMARK(BM_TweenFrame_1000Fluent);

void BM_TweenFrame_1000Table(benchmark::State& state) {
    kt::Engine engine(BenchOptions());
    for (kt::GameObject* o : MakeObjects())
        kt::HashTween::ScaleBy(*o, {1.3f, 1.3f, 1.0f}, {.time = 0.3f, .easeType = 2, .loopType = 2});
    engine.Frame(1.0 / 60.0);
    for (auto _ : state)
        engine.Frame(1.0 / 60.0);
    state.counters["tweens"] = kObjects;
}
BENCHMARK(BM_TweenFrame_1000Table);

// The floor: the same objects and a tween system with nothing to run.
void BM_TweenFrame_1000Still(benchmark::State& state) {
    kt::Engine engine(BenchOptions());
    MakeObjects();
    engine.Service<kt::TweenSystem>();
    engine.Frame(1.0 / 60.0);
    for (auto _ : state)
        engine.Frame(1.0 / 60.0);
}
BENCHMARK(BM_TweenFrame_1000Still);

// Stop one object's tweens and start a new one, with 1,000 others running.
void BM_StopOneObject_Among1000(benchmark::State& state) {
    kt::Engine engine(BenchOptions());
    const std::vector<kt::GameObject*> objects = MakeObjects();
    for (kt::GameObject* o : objects)
        kt::HashTween::ScaleTo(*o, {2, 2, 2}, {.time = 1000.0f});
    size_t next = 0;
    for (auto _ : state) {
        kt::GameObject& o = *objects[next++ % objects.size()];
        kt::HashTween::Stop(o);
        kt::HashTween::ScaleTo(o, {2, 2, 2}, {.time = 1000.0f});
    }
    engine.Frame(1.0 / 60.0); // drop the stopped entries
}
BENCHMARK(BM_StopOneObject_Among1000);

} // namespace
