// The cost of a frame of the "Park" with many riders (copies of the rider template), at 10, 100 and
// 1,000 riders, in two layouts: all on the scene's start (as ghosts of earlier rides start), and
// spread over the park on a 2.5 m grid. Every rider drops in and rides the same scripted input, so
// each one makes the queries and the fixed steps of a real ride. Riders standing in one spot keep
// their ragdolls' boxes overlapping, and Bullet's broadphase meets every pair of them each step: the
// spread layout shows the cost without that.
// A frame is 0.02 s of game time: one fixed step each. The counter `per_rider` is the frame's time
// divided by the riders (seconds); it stays flat while the cost grows linearly with the riders.
// Loading, the instantiation and the drop-in are outside the timed loop.
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"

#include <benchmark/benchmark.h>

#include <glm/gtc/quaternion.hpp>

namespace {

kt::EngineOptions BenchOptions() {
    kt::EngineOptions options;
    options.inMemorySettings = true;
    return options;
}

// Where the scene's own rider starts, on the deck above the first drop.
constexpr glm::vec3 kStart{-32.0f, 2.6f, -5.2732f};

void RunRiders(benchmark::State& state, bool spread) {
    const int riders = static_cast<int>(state.range(0));
    kt::Engine engine(BenchOptions());
    if (kt::Status loaded = engine.scenes().LoadNow("Park"); !loaded)
        return state.SkipWithError(loaded.error().message.c_str());
    // The scene brings one rider; the rest stand on the same spot.
    for (int i = 1; i < riders; ++i) {
        const glm::vec3 at = spread ? glm::vec3(-40.0f + 2.5f * static_cast<float>(i % 32), 3.0f,
                                                -40.0f + 2.5f * static_cast<float>(i / 32))
                                    : kStart;
        if (!kt::Instantiate(kt::TemplateRef{"rider"}, at, glm::quat(1, 0, 0, 0)))
            return state.SkipWithError("the rider template did not instantiate");
    }
    kt::ScriptedDevice& device = kt::Input::GetScriptedDevice();
    device.SetFrame(kt::FrameInput{.held = {"Drop In"}});
    engine.Frame(0.02);
    device.SetFrame(kt::FrameInput{.held = {"Pump"}, .axes = {{"Steer", 0.3f}}});
    for (int i = 0; i < 50; ++i)
        engine.Frame(0.02); // under way: off the deck and rolling
    for (auto _ : state)
        engine.Frame(0.02);
    device.Clear();
    state.counters["riders"] = riders;
    state.counters["per_rider"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * riders,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

void BM_ParkFrame_ManyRiders(benchmark::State& state) { RunRiders(state, false); }
void BM_ParkFrame_ManyRidersSpread(benchmark::State& state) { RunRiders(state, true); }
BENCHMARK(BM_ParkFrame_ManyRiders)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParkFrame_ManyRidersSpread)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
