// The rider's animator as its visuals drive it: the state parameters through a drop-in and a landing,
// the trick clips rotating through their four slots, the per-frame parameters, the compression
// average (with windows and decay times of zero), and the crash that hands the body to the ragdoll.
#include "VisualsTestWorld.h"

#include "engine/animation/AnimatorOverrideController.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/physics/Rigidbody.h"
#include "game/presentation/crash/CrashHandler.h"
#include "game/skater/TrickSet.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace kt::visualstest {
namespace {

class VisualsAnimator : public VisualsWorld {};

// The drop-in enters the air straight from the deck: the integers go 0 -> 2 with no "Player State
// Modified" (the animator leaves its PreDrop pose on the value alone) and no takeoff puff, which only
// a change out of Grounded spawns. The landing that follows is an ordinary change: 2 -> 1 with the
// trigger, and a landing puff.
TEST_F(VisualsAnimator, DropInSetsTheStatesWithoutTheTriggerAndTheLandingFiresIt) {
    Plane();
    PMC* rider = SpawnRider({0, 1.0f, 0});
    Step();
    RecordStateParameters(*rider);

    const std::vector<std::string> dropIn = SpawnedBy([&] { Step({.pressedAndReleased = {"Drop In"}}); });
    ASSERT_EQ(rider->state, State::Airborne);
    EXPECT_TRUE(dropIn.empty()) << dropIn.front();

    rider->velocity = {0, -4, 3};
    rider->autoAlign = false;
    std::vector<std::string> landing;
    for (int tick = 0; rider->state == State::Airborne && tick < 60; ++tick) {
        const auto spawned = SpawnedBy([&] { Step(); });
        landing.insert(landing.end(), spawned.begin(), spawned.end());
    }
    ASSERT_EQ(rider->state, State::Grounded);
    EXPECT_EQ(landing, (std::vector<std::string>{"LandDust"})); // a landing without spin: no tier

    EXPECT_EQ(recorded, (std::vector<StateParameters>{{0, 2, false}, {2, 1, true}}));
    // The rider's animator moved on from PreDrop only once the landing said so.
    EXPECT_NE(anim->CurrentStateName(0), "PreDrop");
}

// The takeoff puff marks leaving the ground and nothing else: it comes with every change out of
// Grounded and with no other change into the air (the drop-in from PreDrop, a grind's exit).
TEST_F(VisualsAnimator, TakeoffPuffOnlyOnAChangeOutOfGrounded) {
    struct Case {
        State from, to;
        bool puff;
    };
    for (const Case& c :
         {Case{State::Grounded, State::Airborne, true}, Case{State::Grounded, State::Crashed, true},
          Case{State::PreDrop, State::Airborne, false}, Case{State::Grinding, State::Airborne, false},
          Case{State::Airborne, State::Grounded, false}, Case{State::Airborne, State::Crashed, false}}) {
        SCOPED_TRACE(std::string(ridertest::Name(c.from)) + " -> " + ridertest::Name(c.to));
        NewWorld();
        PMC* rider = FrozenRiderIn(c.from, {0, 2, 0});
        ASSERT_NE(rider, nullptr);
        ASSERT_EQ(rider->state, c.from);
        const std::vector<std::string> spawned = SpawnedBy([&] { rider->SetState(c.to, ""); });
        ASSERT_EQ(rider->state, c.to);
        EXPECT_EQ(std::count(spawned.begin(), spawned.end(), "TakeoffPuff"), c.puff ? 1 : 0);
    }
}

// Each new or switched trick takes the next slot, wrapping D to A, and its clip goes into that slot's
// placeholder in the animator's own override set: regular riding forwards, fakie backwards; for grinds
// the fakie clip when exactly one of riding backwards and a reversed alignment holds. The clip of the
// slot that was playing just before is never overwritten, and the shared override asset never changes.
TEST_F(VisualsAnimator, TricksRotateThroughTheSlotsAndWriteTheirClips) {
    PMC* rider = FrozenRiderIn(State::Airborne, {0, 3, 0});
    ASSERT_NE(rider, nullptr);
    const TrickSet& set = *rider->tricks.get();
    AnimatorOverrideController& overrides = anim->overrides();

    struct AirCase {
        int trick;      // index in the trick set
        bool backwards; // MovingBackwards
        int slot;
        const char* placeholder;
        const char* clip;
    };
    const AirCase air[] = {
        {0, false, 1, "Player Trick B", "Grab Nose"},
        {1, true, 2, "Player Trick C", "Grab Tail Fakie"},
        {2, false, 3, "Player Trick D", "Grab Melon"},
        {3, false, 0, "Player Trick A", "Grab Indy"},
        {4, true, 1, "Player Trick B", "Grab Stalefish Fakie"},
    };
    std::string previousPlaceholder, previousClip;
    for (size_t i = 0; i < std::size(air); ++i) {
        const AirCase& c = air[i];
        SCOPED_TRACE(c.placeholder);
        rider->movingBackwards = c.backwards;
        rider->currentAerialTrick = &set.tricks[static_cast<size_t>(c.trick)];
        visuals->EndAirTrick(); // an exit left over from before: a start or switch clears it
        if (i == 0)
            rider->OnAirTrick.Invoke();
        else
            rider->OnAirTrickSwitch.Invoke();
        EXPECT_EQ(anim->GetInteger("Active Aerial Slot"), c.slot);
        EXPECT_EQ(overrides.Get(c.placeholder).name, c.clip);
        EXPECT_TRUE(anim->IsTriggerSet(i == 0 ? "OnAirborneTrickEnter" : "OnAirborneTrickSwitch"));
        EXPECT_FALSE(anim->IsTriggerSet("OnAirborneTrickExit"));
        if (!previousPlaceholder.empty()) {
            EXPECT_EQ(overrides.Get(previousPlaceholder).name, previousClip);
        }
        previousPlaceholder = c.placeholder;
        previousClip = c.clip;
    }
    rider->OnAirTrickRelease.Invoke();
    EXPECT_TRUE(anim->IsTriggerSet("OnAirborneTrickExit"));
    EXPECT_EQ(rider->playerAnimatorOverride->Get("Player Trick B").name, "Grab Nose"); // the asset's own

    struct GrindCase {
        bool backwards;
        PMC::GrindAlignment alignment;
        int slot;
        const char* placeholder;
        const char* clip;
    };
    const Grind& slide = set.grinds[3]; // Boardslide: Slide Board / Slide Board Fakie
    using Align = PMC::GrindAlignment;
    const GrindCase grinds[] = {
        {false, Align::Ortho, 1, "Player Grind B", "Slide Board"},
        {true, Align::Ortho, 2, "Player Grind C", "Slide Board Fakie"},
        {false, Align::OrthoReverse, 3, "Player Grind D", "Slide Board Fakie"},
        {true, Align::OrthoReverse, 0, "Player Grind A", "Slide Board"},
        {true, Align::Tangent, 1, "Player Grind B", "Slide Board Fakie"},
    };
    for (size_t i = 0; i < std::size(grinds); ++i) {
        const GrindCase& c = grinds[i];
        SCOPED_TRACE(c.placeholder);
        rider->movingBackwards = c.backwards;
        rider->currentAlignment = c.alignment;
        rider->currentGrindTrick = &slide;
        if (i == 0)
            rider->OnGrindTrick.Invoke();
        else
            rider->OnGrindTrickSwitch.Invoke();
        EXPECT_EQ(anim->GetInteger("Active Grind Slot"), c.slot);
        EXPECT_EQ(overrides.Get(c.placeholder).name, c.clip);
        EXPECT_FALSE(anim->IsTriggerSet("OnGrindTrickExit"));
    }
    rider->OnGrindTrickRelease.Invoke();
    EXPECT_TRUE(anim->IsTriggerSet("OnGrindTrickExit"));
}

// Once a frame: "Turn" follows the kickturn, "Horizontal Axis" moves towards the raw steer by at most
// turnAnimationSpeed per second, and "Fakie" follows the direction of travel only below a world
// height of 5 and outside a kickturn; otherwise it keeps its last value.
TEST_F(VisualsAnimator, FrameParametersFollowTheRiderAndFakieHoldsHighUpOrInAKickturn) {
    PMC* rider = FrozenRiderIn(State::Grounded, {0, 0, 0});
    ASSERT_NE(rider, nullptr);
    const FrameInput fullRight{.axes = {{"Steer", 1.0f}}};
    Step(fullRight);
    EXPECT_NEAR(anim->GetFloat("Horizontal Axis"), 2.0f * ridertest::kDt, 1e-6f);
    Steps(30, fullRight);
    EXPECT_FLOAT_EQ(anim->GetFloat("Horizontal Axis"), 1.0f); // lands on the target, no overshoot
    Step({.axes = {{"Steer", -1.0f}}});
    EXPECT_NEAR(anim->GetFloat("Horizontal Axis"), 1.0f - 2.0f * ridertest::kDt, 1e-6f);

    struct Case {
        float height;
        bool kickturn;
        bool fakie; // the value "Fakie" ends with, from false, while riding backwards
    };
    for (const Case& c : {Case{4.99f, false, true}, Case{5.0f, false, false}, Case{0.0f, true, false}}) {
        SCOPED_TRACE(testing::Message() << "height " << c.height << (c.kickturn ? ", kickturn" : ""));
        anim->SetBool("Fakie", false);
        rider->transform().SetPosition({0, c.height, 0});
        rider->movingBackwards = true;
        rider->kickturnPossible = c.kickturn;
        Step();
        EXPECT_EQ(anim->GetBool("Fakie"), c.fakie);
        EXPECT_EQ(anim->GetBool("Turn"), c.kickturn);
    }
}

// "Compression" is the sum of the last `compressionSmoothingSteps` values divided by that window, so
// it ramps up over the first steps; after a pump release the compression lock holds it down and
// decays over afterPumpCompressionLockDecay. A window or a decay time of zero (or less) in data
// gives numbers, not NaN: a window of one step, a lock gone on the next frame.
TEST_F(VisualsAnimator, CompressionIsAWindowedAverageAndZeroTuningStaysFinite) {
    struct Case {
        int steps;
        float decay;
        int window;    // the window in force
        int lockSteps; // frames after a release while the lock still holds the input at 0
    };
    for (const Case& c :
         {Case{4, 0.25f, 4, 5}, Case{1, 0.25f, 1, 5}, Case{0, 0.0f, 1, 1}, Case{-3, -1.0f, 1, 1}}) {
        SCOPED_TRACE(testing::Message() << "steps " << c.steps << ", decay " << c.decay);
        NewWorld();
        PMC* rider = FrozenRiderIn(State::Grounded, {0, 0, 0});
        ASSERT_NE(rider, nullptr);
        visuals->compressionBlend = AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
        visuals->compressionSmoothingSteps = c.steps;
        visuals->afterPumpCompressionLockDecay = c.decay;
        visuals->compressionValues.clear();
        rider->perAxleGroundNormalDif01 = 0.6f;

        for (int k = 1; k <= c.window + 2; ++k) {
            Step();
            EXPECT_NEAR(anim->GetFloat("Compression"), 0.6f * std::min(k, c.window) / c.window, 1e-6f) << k;
        }
        rider->OnPumpUp.Invoke(0.05f);
        EXPECT_EQ(visuals->compressionLock, 1.0f);
        for (int k = 1; k <= 40; ++k) {
            Step();
            const float compression = anim->GetFloat("Compression");
            ASSERT_TRUE(std::isfinite(compression)) << k;
            ASSERT_TRUE(std::isfinite(visuals->compressionLock)) << k;
            if (k <= c.lockSteps && c.window == 1) {
                EXPECT_EQ(compression, 0.0f) << k;
            }
        }
        // The lock stops once at or below zero, at most one frame's decay below it.
        const float frameDecay = c.decay > 0.0f ? ridertest::kDt / c.decay : 0.0f;
        EXPECT_LE(visuals->compressionLock, 0.0f);
        EXPECT_GE(visuals->compressionLock, -frameDecay - 1e-6f);
        EXPECT_NEAR(anim->GetFloat("Compression"), 0.6f - visuals->compressionLock, 1e-5f);
    }
}

// A crash from the ground: the takeoff puff first (every exit from the ground), then the ragdoll is
// released with the rider's velocity through the crash handler (each body dynamic, continuous, a share
// r in [0, 1] of the velocity) and the animator is switched off for good. From a grind the sparks stop
// and nothing takes off; the grind's exit still shows its (untiered) landing dust.
TEST_F(VisualsAnimator, CrashReleasesTheRagdollAndSwitchesTheAnimatorOff) {
    struct Case {
        State from;
        std::vector<std::string> spawned;
    };
    for (const Case& c : {Case{State::Grounded, {"TakeoffPuff"}}, Case{State::Grinding, {"LandDust"}}}) {
        SCOPED_TRACE(ridertest::Name(c.from));
        NewWorld();
        PMC* rider = FrozenRiderIn(c.from, {0, 2, 0});
        ASSERT_NE(rider, nullptr);
        ParticleSystem* sparks = visuals->grindParticles.Get();
        ASSERT_NE(sparks, nullptr);
        EXPECT_EQ(sparks->isEmitting(), c.from == State::Grinding);
        // The rider's own crash handler (the visuals' field is left empty for it).
        CrashHandler* handler = rider->gameObject().GetComponent<CrashHandler>();
        ASSERT_NE(handler, nullptr);
        ASSERT_FALSE(handler->rbs.empty());
        for (const Ref<Rigidbody>& body : handler->rbs)
            EXPECT_TRUE(body->isKinematic);

        rider->velocity = {3, 0, 4};
        EXPECT_EQ(SpawnedBy([&] { rider->SetState(State::Crashed, ""); }), c.spawned);
        const glm::vec3 velocity = rider->Velocity(); // a grind's exit has changed it before the crash
        ASSERT_GT(glm::length(velocity), 1.0f);
        EXPECT_FALSE(anim->enabled());
        EXPECT_FALSE(sparks->isEmitting());
        EXPECT_EQ(anim->GetInteger("Player State"), 4);
        float fastest = 0.0f;
        for (const Ref<Rigidbody>& ref : handler->rbs) {
            const Rigidbody* body = ref.Get();
            ASSERT_NE(body, nullptr);
            EXPECT_FALSE(body->isKinematic);
            const glm::vec3 v = body->velocity();
            EXPECT_LE(glm::length(v), glm::length(velocity) + 1e-4f);
            EXPECT_NEAR(glm::length(glm::cross(v, velocity)), 0.0f, 1e-3f); // along the rider's velocity
            EXPECT_GE(glm::dot(v, velocity), 0.0f);
            fastest = std::max(fastest, glm::length(v));
        }
        EXPECT_GT(fastest, 0.0f);
        Steps(5);
        EXPECT_FALSE(anim->enabled()); // it stays off
    }
}

} // namespace
} // namespace kt::visualstest
