// What spline queries cost on a bowl's coping of 20 unevenly spaced points: the nearest-place search for
// points within half a metre of it (the question grinding asks each fixed step), and position and tangent
// at a parameter. Every query first fetches the object's matrix to see whether the world caches still
// hold; that fetch alone is the floor, in the same run.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Engine.h"
#include "engine/services/Random.h"
#include "engine/spline/Spline.h"
#include "engine/spline/SplineShapes.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kQueryCount = 1024;     // cycled through, so the branch predictor cannot learn one answer
constexpr uint64_t kQuerySeed = 1234; // fixed: the same points in every run

kt::EngineOptions BenchOptions() {
    kt::EngineOptions options;
    options.inMemorySettings = true;
    return options;
}

using kt::splineshapes::Coping20;

struct Rig {
    kt::Engine engine{BenchOptions()};
    kt::Spline* spline = nullptr;
    std::vector<glm::vec3> points;
    std::vector<float> parameters;

    Rig() {
        kt::GameObject* bowl = kt::GameObject::Create("Bowl");
        bowl->transform().SetPosition({10.0f, 0.0f, -4.0f});
        bowl->transform().SetRotation(glm::angleAxis(0.3f, glm::vec3(0.0f, 1.0f, 0.0f)));
        spline = bowl->AddComponent<kt::Spline>();
        (void)spline->SetPoints(Coping20());
        kt::Random::InitState(kQuerySeed);
        for (int i = 0; i < kQueryCount; ++i) {
            parameters.push_back(kt::Random::Value());
            points.push_back(spline->GetPosition(kt::Random::Value()) +
                             0.5f * kt::Random::InsideUnitSphere());
        }
        benchmark::DoNotOptimize(spline->length()); // the world caches are built outside the timed loop
    }
};

void BM_SplineGetNearestParameter_Coping20(benchmark::State& state) {
    Rig rig;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rig.spline->GetNearestParameter(rig.points[i]));
        i = (i + 1) % rig.points.size();
    }
}
BENCHMARK(BM_SplineGetNearestParameter_Coping20);

void BM_SplineGetPosition_Coping20(benchmark::State& state) {
    Rig rig;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rig.spline->GetPosition(rig.parameters[i]));
        i = (i + 1) % rig.parameters.size();
    }
}
BENCHMARK(BM_SplineGetPosition_Coping20);

void BM_SplineGetTangent_Coping20(benchmark::State& state) {
    Rig rig;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rig.spline->GetTangent(rig.parameters[i]));
        i = (i + 1) % rig.parameters.size();
    }
}
BENCHMARK(BM_SplineGetTangent_Coping20);

// The floor: the matrix fetch every query starts with.
void BM_SplineMatrixFetch_Floor(benchmark::State& state) {
    Rig rig;
    for (auto _ : state)
        benchmark::DoNotOptimize(rig.spline->transform().localToWorldMatrix());
}
BENCHMARK(BM_SplineMatrixFetch_Floor);

} // namespace
