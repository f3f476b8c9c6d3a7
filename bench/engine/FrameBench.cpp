// The cost of the frame loop itself: 1,000 objects with one updating component each, against a frame
// of an empty world in the same run.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Engine.h"

#include <benchmark/benchmark.h>

namespace {

struct Ticker : kt::Component {
    int ticks = 0;
    void Update() override { ++ticks; }
};

kt::EngineOptions BenchOptions() {
    kt::EngineOptions options;
    options.inMemorySettings = true;
    return options;
}

// A frame of 1/60 s: every other frame runs a fixed step, as in play at 60 Hz.
void BM_EmptyFrame_1000Updaters(benchmark::State& state) {
    kt::Engine engine(BenchOptions());
    for (int i = 0; i < 1000; ++i)
        kt::GameObject::Create("ticker")->AddComponent<Ticker>();
    engine.Frame(1.0 / 60.0); // Starts run outside the timed loop
    for (auto _ : state)
        engine.Frame(1.0 / 60.0);
    state.counters["objects"] = 1000;
}
BENCHMARK(BM_EmptyFrame_1000Updaters);

// 1,000 objects, none with a per-frame hook: only the transforms.
void BM_EmptyFrame_1000Idle(benchmark::State& state) {
    kt::Engine engine(BenchOptions());
    for (int i = 0; i < 1000; ++i)
        kt::GameObject::Create("idle");
    engine.Frame(1.0 / 60.0);
    for (auto _ : state)
        engine.Frame(1.0 / 60.0);
}
BENCHMARK(BM_EmptyFrame_1000Idle);

void BM_EmptyFrame_NoObjects(benchmark::State& state) {
    kt::Engine engine(BenchOptions());
    for (auto _ : state)
        engine.Frame(1.0 / 60.0);
}
BENCHMARK(BM_EmptyFrame_NoObjects);

} // namespace
