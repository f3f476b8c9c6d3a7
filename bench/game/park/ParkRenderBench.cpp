// What drawing a park costs when it is built, on the shipped "Park": the ridden geometry alone (the
// floor, which every run pays, headless or not), the same description cut coarse for the far level,
// and the drawn parts made of both. The ratio (coarse + drawn) / ridden is the price of the look.
#include "engine/runtime/Engine.h"
#include "game/park/ParkDescription.h"
#include "game/park/ParkGenerator.h"
#include "game/park/ParkRender.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const kt::ParkDescription& Park() {
    static const kt::ParkDescription park = [] {
        kt::EngineOptions options;
        options.inMemorySettings = true;
        const kt::Engine engine(options); // finds the content folder as the game does
        auto loaded = kt::ParkDescription::Load(engine.ContentPath("parks/Park.json"));
        return loaded.ok() ? std::move(loaded).value() : kt::ParkDescription{};
    }();
    return park;
}

void BM_ParkRiddenGeometry(benchmark::State& state) {
    for (auto _ : state) {
        auto geometry = kt::ParkGenerator::Build(Park());
        benchmark::DoNotOptimize(geometry);
    }
}
BENCHMARK(BM_ParkRiddenGeometry)->Unit(benchmark::kMillisecond);

// The coarse geometry and every drawn part, from the ridden geometry already made.
void BM_ParkRenderMeshes(benchmark::State& state) {
    const auto ridden = kt::ParkGenerator::Build(Park());
    size_t triangles = 0;
    for (auto _ : state) {
        auto coarse = kt::ParkGenerator::Build(Park(), kt::ParkDetail::Coarse());
        const kt::ParkRenderModel model = kt::ParkRender::Build(Park(), ridden.value(), coarse.value());
        triangles = model.triangleCount();
        benchmark::DoNotOptimize(model.parts.data());
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_ParkRenderMeshes)->Unit(benchmark::kMillisecond);

} // namespace
