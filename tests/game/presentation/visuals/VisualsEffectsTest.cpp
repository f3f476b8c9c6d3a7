// The rider's effects: landing and grind-exit effects by tier, the mid-air effect of each new half
// turn with its burst sized by code, the pump trails, and the effect templates themselves (they show
// something and clean up after themselves).
#include "VisualsTestWorld.h"

#include "engine/core/Transform.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/TrailRenderer.h"
#include "engine/math/Math.h"
#include "game/presentation/display/MidAirFXController.h"
#include "game/presentation/display/TrailManager.h"

namespace kt::visualstest {
namespace {

class VisualsEffects : public VisualsWorld {};

using Names = std::vector<std::string>;

// Every landing and every grind exit spawns the base dust; the landed rotation picks the tier by its
// exact value (anything unexpected counts as the top tier), and a grind is graded by its length, each
// bound belonging to the tier below. A tier left empty in data gives only the base effect. Effects
// sit 0.05 above the rider along its up, turned as the rider is.
TEST_F(VisualsEffects, LandingAndGrindExitTiersAtTheirBounds) {
    const glm::quat tilted = AngleAxis(30.0f, kRight);
    PMC* rider = FrozenRiderIn(State::Grounded, {1, 2, 3}, tilted);
    ASSERT_NE(rider, nullptr);

    struct Case {
        const char* what;
        float value;
        Names spawned;
    };
    const Names none{"LandDust"};
    auto tier = [](int n) { return Names{"LandDust", "LandTier" + std::to_string(n)}; };
    const Case cases[] = {
        {"land", 0, none},         {"land", 180, tier(1)},     {"land", 360, tier(2)},
        {"land", 540, tier(3)},    {"land", 720, tier(4)},     {"land", 900, tier(5)},
        {"land", 1080, tier(5)},   {"land", 90, tier(5)},      {"grind", 0.0f, none},
        {"grind", 1.0f, none},     {"grind", 1.01f, tier(2)},  {"grind", 7.0f, tier(2)},
        {"grind", 7.01f, tier(3)}, {"grind", 14.0f, tier(3)},  {"grind", 14.01f, tier(4)},
        {"grind", 20.0f, tier(4)}, {"grind", 20.01f, tier(5)}, {"grind", NAN, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << " " << c.value);
        const Names spawned = SpawnedBy([&] {
            if (std::string(c.what) == "land")
                rider->OnLand.Invoke(static_cast<int>(c.value), 1.0f);
            else
                rider->OnGrindFinish.Invoke(c.value);
        });
        EXPECT_EQ(spawned, c.spawned);
    }

    const glm::vec3 expected = glm::vec3(1, 2, 3) + 0.05f * (tilted * kUp);
    for (GameObject* fx : Roots("LandTier5")) {
        ExpectNear(fx->transform().position(), expected, 1e-5f);
        EXPECT_GT(std::fabs(QuatDot(fx->transform().rotation(), tilted)), 1.0f - 1e-6f);
    }

    visuals->tierFiveFX = {};
    EXPECT_EQ(SpawnedBy([&] { rider->OnLand.Invoke(1080, 1.0f); }), none);
}

// While airborne, each frame rounds the spin to half turns (halves to even): an effect is spawned when
// that exceeds the last value of this air, and the value is kept even when it falls, so rocking back
// across a half turn shows it again. The effect's burst is its multiplier's particles per half turn,
// written by code into a system that ships with no burst (the write grows its list), and fires on the
// frame it spawns.
TEST_F(VisualsEffects, MidAirEffectForEachNewHalfTurnSizedByItsTurns) {
    PMC* rider = FrozenRiderIn(State::Airborne, {0, 3, 0});
    ASSERT_NE(rider, nullptr);
    struct Case {
        float rotation; // RotationThisAir
        int halfTurns;  // of the effect spawned that frame; 0: none spawned
    };
    const Case cases[] = {{0, 0},   {89, 0},  {90, 0},  {90.5f, 1}, {180, 0}, {269, 0},
                          {270, 2}, {450, 0}, {451, 3}, {300, 0},   {451, 3}, {-720, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        rider->rotationThisAir = c.rotation;
        const Names spawned = SpawnedBy([&] { Step(); });
        if (c.halfTurns == 0) {
            EXPECT_TRUE(spawned.empty());
            continue;
        }
        ASSERT_EQ(spawned, Names{"MidAirSpin"});
        GameObject* fx = Roots("MidAirSpin").back();
        ExpectNear(fx->transform().position(), rider->transform().position(), 1e-5f);
        auto* ring = fx->GetComponentInChildren<ParticleSystem>();
        ASSERT_NE(ring, nullptr);
        const auto* mid = fx->GetComponent<MidAirFXController>();
        ASSERT_NE(mid, nullptr);
        ASSERT_GT(mid->midAirRotationParticleMultiplier, 0);
        const int burst = mid->midAirRotationParticleMultiplier * c.halfTurns;
        EXPECT_EQ(ring->burstCount(), 1);
        EXPECT_EQ(ring->GetBurst(0).count, burst);
        EXPECT_EQ(ring->particleCount(), burst);
    }
    // Grounded, the spin is not looked at.
    rider->state = State::Grounded;
    rider->rotationThisAir = 1800;
    EXPECT_TRUE(SpawnedBy([&] { Step(); }).empty());
}

// A pump press sets "Pump"; its release clears it and locks the compression, and above 0.1 of
// efficiency switches both pump trails on for 0.25 s, a later release counting from itself.
TEST_F(VisualsEffects, PumpReleaseAboveATenthShowsTheTrailsForAQuarterSecond) {
    PMC* rider = FrozenRiderIn(State::Grounded, {0, 0, 0});
    ASSERT_NE(rider, nullptr);
    TrailManager* manager = visuals->pumpTrails.Get();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->trails.size(), 2u);
    auto emitting = [&] {
        int on = 0;
        for (const Ref<TrailRenderer>& t : manager->trails)
            on += t.Get() && t->emitting ? 1 : 0;
        return on;
    };
    Step();
    EXPECT_EQ(emitting(), 0); // dark until a pump

    rider->OnPumpDown.Invoke();
    EXPECT_TRUE(anim->GetBool("Pump"));
    rider->OnPumpUp.Invoke(0.1f);
    EXPECT_FALSE(anim->GetBool("Pump"));
    EXPECT_EQ(visuals->compressionLock, 1.0f);
    EXPECT_EQ(emitting(), 0);

    rider->OnPumpUp.Invoke(0.11f);
    EXPECT_EQ(emitting(), 2);
    Steps(5); // 0.1 s
    rider->OnPumpUp.Invoke(0.8f);
    Steps(11); // 0.22 s after the second release, 0.32 s after the first
    EXPECT_EQ(emitting(), 2);
    Steps(3);
    EXPECT_EQ(emitting(), 0);
}

// Each effect template shows particles on its first frame and is gone, whole, once it has run out:
// nothing spawned is ever left behind (a system on a child that destroys only itself would leave its
// root). The mid-air effect is sized before its first frame, as the visuals do.
TEST_F(VisualsEffects, EffectTemplatesShowAndCleanUpAfterThemselves) {
    for (const char* name : {"fx_land_dust", "fx_takeoff_puff", "fx_midair_spin", "fx_land_tier1",
                             "fx_land_tier2", "fx_land_tier3", "fx_land_tier4", "fx_land_tier5"}) {
        SCOPED_TRACE(name);
        GameObject* fx = Instantiate(TemplateRef{name}, {0, 1, 0}, ridertest::kIdentityRotation);
        ASSERT_NE(fx, nullptr);
        const std::string root = fx->name();
        if (auto* mid = fx->GetComponent<MidAirFXController>()) mid->Initialize(540);
        Step();
        const ParticleSystem* system = fx->GetComponentInChildren<ParticleSystem>();
        ASSERT_NE(system, nullptr);
        EXPECT_GT(system->particleCount(), 0);
        Steps(100); // 2 s
        EXPECT_TRUE(Roots(root).empty());
    }
}

} // namespace
} // namespace kt::visualstest
