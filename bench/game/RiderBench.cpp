// The cost of one rider tick in each riding state, against the physics and spline queries that tick
// makes, measured in the same run on the same geometry (a 20-degree bank, a rail). The ratio
// tick / queries says how much of a tick is the rider's own logic. Both loops put the rider in the
// same pose first: the rider carries kinematic bodies (its sensor capsule, its ragdoll's bones), and
// the first query after they moved brings them up to date, a cost of the queries and not of the logic. No log
// sink is installed, so the rider's developer lines cost only the check whether anybody listens.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Template.h"
#include "engine/spline/Spline.h"
#include "game/skater/GrindSpline.h"
#include "game/skater/PlayerMainController.h"
#include "game/skater/TrickSet.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using kt::PlayerMainController;
using PMC = PlayerMainController;

// A bank rising at 20 degrees along +z from z = 0, a flat run before it, and a rail along x.
struct RiderWorld {
    RiderWorld() : engine(Options()) {
        kt::GameObject* ground = kt::GameObject::Create("Ground");
        ground->SetLayer(kt::LayerMask::NameToLayer("Skate"));
        const float rise = std::tan(20.0f * kt::kDeg2Rad) * 30.0f;
        ground->AddComponent<kt::MeshCollider>()->SetMesh(
            {{-30, 0, -30}, {30, 0, -30}, {30, 0, 0}, {-30, 0, 0}, {30, rise, 30}, {-30, rise, 30}},
            {0, 3, 2, 0, 2, 1, 3, 5, 4, 3, 4, 2});

        kt::GameObject* rail = kt::GameObject::Create("Rail");
        rail->SetLayer(kt::LayerMask::NameToLayer("GrindSpline"));
        rail->transform().SetPosition({0.0f, 0.4f, -20.0f});
        auto* spline = rail->AddComponent<kt::Spline>();
        (void)spline->SetPoints({{{-10, 0, 0}, 0}, {{10, 0, 0}, 0}});
        auto* box = rail->AddComponent<kt::BoxCollider>();
        box->size = {20.0f, 0.1f, 0.1f};
        rail->AddComponent<kt::GrindSpline>()->splineType = kt::GrindSpline::SplineType::Rail;

        rider = kt::Instantiate(kt::TemplateRef{"rider"}, {0, 0, -25}, glm::quat(1, 0, 0, 0))
                    ->GetComponent<PMC>();
        engine.Frame(0.02); // Starts, the first PreDrop tick, physics sync
    }

    static kt::EngineOptions Options() {
        kt::EngineOptions o;
        o.inMemorySettings = true;
        return o;
    }

    void Pose(PMC::PlayerState state, glm::vec3 position, glm::quat rotation, glm::vec3 velocity) {
        rider->state = state;
        rider->transform().SetPositionAndRotation(position, rotation);
        rider->velocity = velocity;
        rider->rotationInit = true;
    }

    kt::Engine engine;
    PMC* rider = nullptr;
};

// On the bank, rolling up it across the fall line.
const glm::vec3 kOnBank{0.0f, std::tan(20.0f * kt::kDeg2Rad) * 5.0f, 5.0f};
const glm::quat kUpBank =
    kt::LookRotation({0.0f, std::sin(20.0f * kt::kDeg2Rad), std::cos(20.0f * kt::kDeg2Rad)});

void SetUpGrounded(RiderWorld& w) {
    w.Pose(PMC::PlayerState::Grounded, kOnBank, kUpBank, kUpBank * glm::vec3(0, 0, 4));
    w.rider->orientationNormalBuffer.assign(static_cast<size_t>(w.rider->orientationNormalBufferSize),
                                            kUpBank * glm::vec3(0, 1, 0));
}

void BM_RiderTick_GroundedOnBank(benchmark::State& state) {
    RiderWorld w;
    kt::Input::GetScriptedDevice().SetFrame(kt::FrameInput{.axes = {{"Steer", 0.5f}}});
    w.engine.Frame(0.0); // apply the input without a step
    for (auto _ : state) {
        SetUpGrounded(w);
        w.rider->RunStateMachine();
        if (w.rider->state != PMC::PlayerState::Grounded) state.SkipWithError("left the ground");
    }
}
BENCHMARK(BM_RiderTick_GroundedOnBank);

void BM_RiderQueries_GroundedOnBank(benchmark::State& state) {
    RiderWorld w;
    const PMC& r = *w.rider;
    const glm::vec3 up = kUpBank * glm::vec3(0, 1, 0);
    for (auto _ : state) {
        SetUpGrounded(w); // as the tick's loop does: the moved rider's bodies are synced by the first query
        kt::RaycastHit hit;
        benchmark::DoNotOptimize(
            kt::Physics::OverlapSphere(kOnBank, r.grindSplineBufferRange, r.grindSplineLayer));
        benchmark::DoNotOptimize(kt::Physics::OverlapBox(
            kOnBank + kUpBank * r.crashCheckBoxOffset, r.crashCheckBoxExtents * 0.5f, kUpBank, r.crashLayer));
        benchmark::DoNotOptimize(
            kt::Physics::Raycast(r.rearAxle->position() + up * 0.4f, -up, hit, 0.65f, r.skateLayer));
        benchmark::DoNotOptimize(
            kt::Physics::Raycast(r.frontAxle->position() + up * 0.4f, -up, hit, 0.65f, r.skateLayer));
    }
}
BENCHMARK(BM_RiderQueries_GroundedOnBank);

// High above the flat, spinning.
const glm::vec3 kInAir{0.0f, 4.0f, -15.0f};

void BM_RiderTick_Airborne(benchmark::State& state) {
    RiderWorld w;
    kt::Input::GetScriptedDevice().SetFrame(kt::FrameInput{.axes = {{"Steer", 1.0f}}});
    w.engine.Frame(0.0);
    for (auto _ : state) {
        w.Pose(PMC::PlayerState::Airborne, kInAir, glm::quat(1, 0, 0, 0), {0, 2, 3});
        w.rider->RunStateMachine();
    }
}
BENCHMARK(BM_RiderTick_Airborne);

void BM_RiderQueries_Airborne(benchmark::State& state) {
    RiderWorld w;
    const PMC& r = *w.rider;
    for (auto _ : state) {
        w.Pose(PMC::PlayerState::Airborne, kInAir, glm::quat(1, 0, 0, 0), {0, 2, 3});
        kt::RaycastHit hit;
        benchmark::DoNotOptimize(
            kt::Physics::OverlapSphere(kInAir, r.grindSplineBufferRange, r.grindSplineLayer));
        const glm::vec3 box = kInAir + r.crashCheckBoxOffset;
        benchmark::DoNotOptimize(
            kt::Physics::OverlapBox(box, r.crashCheckBoxExtents * 0.5f, glm::quat(1, 0, 0, 0), r.crashLayer));
        benchmark::DoNotOptimize(kt::Physics::OverlapBox(box, r.crashCheckBoxExtents * 0.5f,
                                                         glm::quat(1, 0, 0, 0), r.unskatableLayer));
        benchmark::DoNotOptimize(kt::Physics::Raycast(r.rearAxle->position() + glm::vec3(0, 0.4f, 0),
                                                      {0, -1, 0}, hit, 0.65f, r.skateLayer));
        benchmark::DoNotOptimize(kt::Physics::Raycast(r.frontAxle->position() + glm::vec3(0, 0.4f, 0),
                                                      {0, -1, 0}, hit, 0.65f, r.skateLayer));
        // The flight's sweep (three rays along the step's motion) and the deck's contact box.
        const glm::vec3 motion = glm::vec3(0, 2, 3) * 0.02f;
        for (const glm::vec3& p : {r.rearAxle->position(), kInAir, r.frontAxle->position()})
            benchmark::DoNotOptimize(kt::Physics::Raycast(p + glm::vec3(0, 0.05f, 0), motion, hit,
                                                          glm::length(motion) + 0.01f, r.skateLayer));
        kt::Collider* touching[1];
        benchmark::DoNotOptimize(kt::Physics::OverlapBoxNonAlloc(kInAir + glm::vec3(0, 0.1f, 0),
                                                                 {0.1f, 0.05f, 0.5f}, touching,
                                                                 glm::quat(1, 0, 0, 0), r.skateLayer));
    }
}
BENCHMARK(BM_RiderQueries_Airborne);

// On the rail, a 50-50 held with "Grind".
const glm::vec3 kOnRail{0.0f, 0.4f, -20.0f};

void SetUpGrinding(RiderWorld& w, const kt::Grind* trick) {
    w.Pose(PMC::PlayerState::Grinding, kOnRail, kt::LookRotation({1, 0, 0}), {4, 0, 0});
    w.rider->currentGrindTrick = trick;
    w.rider->inGrindTrick = true;
    w.rider->exitGrind = false;
    w.rider->currentAlignment = PMC::GrindAlignment::Tangent;
}

void BM_RiderTick_Grinding(benchmark::State& state) {
    RiderWorld w;
    kt::Input::GetScriptedDevice().SetFrame(kt::FrameInput{.held = {"Grind"}});
    w.engine.Frame(0.0);
    const kt::Grind* trick = nullptr;
    w.rider->tricks->GetGrindTrick(PMC::EightAxisDir::None, trick);
    for (auto _ : state) {
        SetUpGrinding(w, trick);
        w.rider->RunStateMachine();
        if (w.rider->state != PMC::PlayerState::Grinding) state.SkipWithError("left the rail");
    }
}
BENCHMARK(BM_RiderTick_Grinding);

void BM_RiderQueries_Grinding(benchmark::State& state) {
    RiderWorld w;
    const PMC& r = *w.rider;
    const kt::Spline* spline = w.engine.world().Find("Rail")->GetComponent<kt::Spline>();
    const kt::Grind* trick = nullptr;
    w.rider->tricks->GetGrindTrick(PMC::EightAxisDir::None, trick);
    for (auto _ : state) {
        SetUpGrinding(w, trick);
        kt::RaycastHit hit;
        benchmark::DoNotOptimize(
            kt::Physics::OverlapSphere(kOnRail, r.grindSplineBufferRange, r.grindSplineLayer));
        benchmark::DoNotOptimize(kt::Physics::OverlapBox(kOnRail + r.crashCheckBoxOffset,
                                                         r.crashCheckBoxExtents * 0.5f, glm::quat(1, 0, 0, 0),
                                                         r.crashLayer));
        benchmark::DoNotOptimize(
            kt::Physics::Raycast(kOnRail + glm::vec3(0.4f, 0.4f, 0), {0, -1, 0}, hit, 0.65f, r.skateLayer));
        benchmark::DoNotOptimize(
            kt::Physics::Raycast(kOnRail + glm::vec3(-0.4f, 0.4f, 0), {0, -1, 0}, hit, 0.65f, r.skateLayer));
        const float t = spline->GetNearestParameter(kOnRail);
        benchmark::DoNotOptimize(spline->GetNearestParameter(kOnRail));
        benchmark::DoNotOptimize(spline->GetPosition(t));
        benchmark::DoNotOptimize(spline->GetUp(t));
        benchmark::DoNotOptimize(spline->GetTangent(t));
        benchmark::DoNotOptimize(spline->GetPosition(t));
        benchmark::DoNotOptimize(spline->GetUp(t));
        benchmark::DoNotOptimize(spline->GetTangent(t));
    }
}
BENCHMARK(BM_RiderQueries_Grinding);

} // namespace
