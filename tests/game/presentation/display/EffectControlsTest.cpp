// The small effect controls of the rider's visuals: the pump trails' timed emission, the mid-air spin
// burst sized by half turns, and a burst written into a particle system by index.
#include "game/presentation/display/MidAirFXController.h"
#include "game/presentation/display/ParticleBurstControl.h"
#include "game/presentation/display/TrailManager.h"

#include "engine/core/GameObject.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/TrailRenderer.h"

#include "TestEngine.h"

#include <gtest/gtest.h>

#include <limits>

namespace kt {
namespace {

constexpr double kFrame = 0.05;

class EffectControls : public ::testing::Test {
protected:
    Engine engine{test::Options()};

    // Two trails under one manager; the manager is enabled with `emitOnEnable`.
    TrailManager* MakeTrails(bool emitOnEnable) {
        GameObject* board = GameObject::Create("Board");
        for (const char* name : {"Trail L", "Trail R"}) {
            GameObject* child = GameObject::Create(name);
            child->transform().SetParent(&board->transform());
            trails.push_back(child->AddComponent<TrailRenderer>());
        }
        board->SetActive(false);
        auto* manager = board->AddComponent<TrailManager>();
        manager->emitOnEnable = emitOnEnable;
        for (TrailRenderer* t : trails)
            manager->trails.emplace_back(t);
        board->SetActive(true);
        return manager;
    }
    // Each trail's emitting flag, "11", "00" or mixed.
    std::string Emitting() const {
        std::string s;
        for (const TrailRenderer* t : trails)
            s += t->emitting ? '1' : '0';
        return s;
    }
    std::vector<TrailRenderer*> trails;
};

TEST_F(EffectControls, TrailsFollowTheEnableStateAndEmitUntilTheLatestCallRunsOut) {
    for (bool emitOnEnable : {false, true}) {
        SCOPED_TRACE(emitOnEnable);
        trails.clear();
        MakeTrails(emitOnEnable);
        EXPECT_EQ(Emitting(), emitOnEnable ? "11" : "00");
    }
    trails.clear();
    TrailManager* manager = MakeTrails(false);
    // Two pump releases 0.1 s apart: on until 0.25 s after the second, one switch-off pending.
    manager->EmitForSeconds(0.25f);
    engine.Frame(kFrame);
    engine.Frame(kFrame);
    manager->EmitForSeconds(0.25f);
    EXPECT_EQ(Emitting(), "11");
    for (int frame = 1; frame <= 4; ++frame) {
        engine.Frame(kFrame);
        EXPECT_EQ(Emitting(), "11") << "frame " << frame << " after the second call";
    }
    engine.Frame(kFrame);
    EXPECT_EQ(Emitting(), "00");
    // Switched on by hand, nothing pending turns it off; a NaN time still ends on the next frame.
    manager->SetEmitState(true);
    for (int frame = 0; frame < 10; ++frame)
        engine.Frame(kFrame);
    EXPECT_EQ(Emitting(), "11");
    manager->EmitForSeconds(std::numeric_limits<float>::quiet_NaN());
    engine.Frame(kFrame);
    EXPECT_EQ(Emitting(), "00");
    // A trail that is gone is skipped.
    Destroy(&trails[0]->gameObject());
    engine.Frame(kFrame);
    trails.erase(trails.begin());
    manager->EmitForSeconds(0.1f);
    EXPECT_EQ(Emitting(), "1");
}

TEST_F(EffectControls, MidAirBurstGrowsWithWholeHalfTurns) {
    GameObject* effect = GameObject::Create("Mid Air FX");
    auto* system = effect->AddComponent<ParticleSystem>();
    auto* control = effect->AddComponent<ParticleBurstControl>();
    control->targetSystem = Ref<ParticleSystem>(system);
    auto* fx = effect->AddComponent<MidAirFXController>();
    fx->burstControl = Ref<ParticleBurstControl>(control);
    struct Case {
        int rotation;
        int multiplier;
        int count;
    };
    for (const Case& c : {Case{0, 3, 0}, Case{180, 3, 3}, Case{270, 3, 3}, Case{360, 3, 6}, Case{540, 3, 9},
                          Case{720, 2, 8}, Case{std::numeric_limits<int>::max(), 3, 35791392}}) {
        SCOPED_TRACE(c.rotation);
        system->bursts = {ParticleBurst{0.4f, 50, 3, 0.2f}, ParticleBurst{1.0f, 7, 1, 0.01f}};
        fx->midAirRotationParticleMultiplier = c.multiplier;
        fx->Initialize(c.rotation);
        ASSERT_EQ(system->burstCount(), 2) << "entry 0 replaced, the others kept";
        const ParticleBurst b = system->GetBurst(0);
        EXPECT_EQ(b.count, c.count);
        EXPECT_EQ(b.time, 0.0f);
        EXPECT_EQ(b.cycles, 1);
        EXPECT_EQ(system->GetBurst(1).count, 7);
    }
    // An index beyond the list grows it; at a time into the cycle.
    control->SetBurst(12, 3, 0.5f);
    ASSERT_EQ(system->burstCount(), 4);
    EXPECT_EQ(system->GetBurst(3).count, 12);
    EXPECT_EQ(system->GetBurst(3).time, 0.5f);
    // Without a system or a control nothing happens.
    control->targetSystem = nullptr;
    control->SetBurst(5, 0, 0.0f);
    fx->burstControl = nullptr;
    fx->Initialize(540);
    EXPECT_EQ(system->GetBurst(0).count, 3 * (std::numeric_limits<int>::max() / 180));
}

} // namespace
} // namespace kt
