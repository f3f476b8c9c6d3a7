// Grounded riding: placement on one or both probe hits, the board's averaged up, gravity along the
// board, drag, the crash box, the steps that still run in the tick that leaves the ground, and tuning
// values of zero that must not poison the ride.
#include "RiderTestWorld.h"

#include "engine/audio/AudioSource.h"
#include "engine/services/Log.h"

namespace kt::ridertest {
namespace {

class Rider : public RiderWorld {};

// The grounded tick that finds no ground switches to Airborne in its placement step and still runs
// rotation, direction, redirect, gravity (by the airborne rule now), movement and drag.
TEST_F(Rider, GroundedTickThatLeavesTheGroundRunsItsLaterSteps) {
    Plane();
    PMC* r = RiderIn(State::Grounded, {0, 0, 0}, kIdentityRotation, {0, 0, 6});
    Steps(3);
    ASSERT_EQ(r->state, State::Grounded);
    const size_t buffered = r->orientationNormalBuffer.size();
    r->transform().SetPosition({0, 3, 0}); // the ground is out of the probes' reach
    const glm::vec3 v = r->velocity;
    const glm::vec3 p = r->transform().position();
    ScopedLogCapture log;
    Step();
    ASSERT_EQ(r->state, State::Airborne);
    EXPECT_TRUE(log.sink().Contains("---- New Can Rotate Now"));
    EXPECT_TRUE(log.sink().Contains("---- Airborne State"));
    EXPECT_EQ(events.lines, (std::vector<std::string>{"TakeOff", "StateChange Grounded>Airborne"}));
    EXPECT_EQ(r->currentGravity, glm::vec3(0.0f, -5.5f, 0.0f));
    const glm::vec3 expected =
        (glm::vec3(0, 0, glm::length(v)) + glm::vec3(0, -5.5f * kDt, 0)) * (1.0f - 0.15f * kDt);
    ExpectNear(r->velocity, expected, 1e-5f);
    ExpectNear(r->transform().position(), p + (expected / (1.0f - 0.15f * kDt)) * kDt, 1e-5f);
    ASSERT_EQ(r->orientationNormalBuffer.size(), buffered + 1);
    EXPECT_EQ(r->orientationNormalBuffer.back(), glm::vec3(0.0f))
        << "the rotation step appended the missing ground";
    ExpectFinite(*r);
}

TEST_F(Rider, OneProbeOnTheGroundPlacesTheRiderHalfwayToTheOtherAxle) {
    struct Case {
        const char* name;
        float zMin, zMax; // the platform's extent
        float riderZ;
        PMC::AxleGroundingState grounding;
    };
    for (const Case& c : {Case{"rear on the edge", -20, 0, 0.2f, PMC::AxleGroundingState::Rear},
                          Case{"front on the edge", 0, 20, -0.2f, PMC::AxleGroundingState::Front},
                          Case{"both", -20, 20, 0, PMC::AxleGroundingState::Both}}) {
        SCOPED_TRACE(c.name);
        NewWorld();
        Plane(0, 20, c.zMin, c.zMax);
        PMC* r = RiderIn(State::Grounded, {0, 0.1f, c.riderZ});
        r->orientationNormalBufferSize = 1;
        Step();
        ASSERT_EQ(r->CurrentAxleGroundingState(), c.grounding);
        EXPECT_EQ(r->state, State::Grounded);
        // Halfway between the hit (y 0) and the hanging axle (y 0.1); on both hits, on the ground.
        const float y = c.grounding == PMC::AxleGroundingState::Both ? 0.0f : 0.05f;
        ExpectNear(r->transform().position(), {0, y, c.riderZ}, 1e-5f);
        // One probe alone gives its own normal and no difference between the axles.
        EXPECT_EQ(r->PerAxleGroundNormalDif(), 0.0f);
        ExpectNear(r->GroundNormal(),
                   glm::vec3(0, c.grounding == PMC::AxleGroundingState::Both ? 2.0f : 1.0f, 0), 1e-6f);
    }
}

TEST_F(Rider, GravityActsAlongTheBoardDownhillScaledByItsPitch) {
    struct Case {
        const char* name;
        float bank; // degrees; the board faces down the fall line (-x) or across it (+z)
        bool downhill;
        float speed;
        float pitch01; // gravityAngle01 expected
    };
    for (const Case& c : {Case{"level", 0, false, 5, 0}, Case{"across a bank", 20, false, 5, 0},
                          Case{"down a bank", 20, true, 1, 20.0f / 90.0f},
                          Case{"down a bank, tail first", 20, true, -1, 20.0f / 90.0f}}) {
        SCOPED_TRACE(c.name);
        NewWorld();
        Bank(c.bank);
        const glm::quat yaw = c.downhill ? Euler(0, -90, 0) : kIdentityRotation;
        const glm::quat rotation =
            FromToRotation(kUp, glm::vec3(-std::sin(c.bank * kDeg2Rad), std::cos(c.bank * kDeg2Rad), 0)) *
            yaw;
        PMC* r = RiderIn(State::Grounded, {0, 0, 0}, rotation);
        r->velocity = rotation * kForward * c.speed;
        Steps(2);
        const float speed = glm::length(r->velocity);
        const glm::vec3 before = r->velocity;
        Step();
        EXPECT_NEAR(r->gravityAngle01, c.pitch01, 1e-3f);
        EXPECT_EQ(r->MovingBackwards(), c.speed < 0);
        // Redirected onto the board (no sideways slide) and gravity along its downhill end.
        const glm::vec3 forward = r->transform().forward();
        EXPECT_NEAR(std::abs(glm::dot(glm::normalize(r->velocity), forward)), 1.0f, 1e-5f);
        const float g = r->HeightRelativeGravity() * c.pitch01 * kDt;
        const float signedGain = c.downhill ? (c.speed < 0 ? -g : g) : 0.0f;
        EXPECT_NEAR(glm::length(r->velocity), (speed + signedGain) * (1.0f - 0.15f * kDt), 2e-4f)
            << "before " << before.x << " " << before.y << " " << before.z;
        ExpectFinite(*r);
    }
}

TEST_F(Rider, RiderAtRestStaysAtRestFacingForward) {
    Plane();
    PMC* r = RiderIn(State::Grounded, {0, 0, 0});
    Steps(20);
    EXPECT_EQ(r->velocity, glm::vec3(0.0f));
    EXPECT_FALSE(r->MovingBackwards());
    ExpectNear(r->relativeForward, kForward, 1e-6f);
    EXPECT_EQ(r->state, State::Grounded);
}

TEST_F(Rider, BoardUpIsTheMeanOfTheLastGroundNormals) {
    Plane();
    PMC* r = RiderIn(State::Grounded, {0, 0, 0});
    r->orientationNormalBufferSize = 30; // the default; the rider template may tune it
    ASSERT_EQ(r->orientationNormalBuffer.size(), 1u) << "the entry into Grounded restarts the buffer";
    for (int tick = 1; tick <= 35; ++tick) {
        Step();
        ASSERT_EQ(r->orientationNormalBuffer.size(), static_cast<size_t>(std::min(1 + tick, 30)))
            << "tick " << tick;
    }
    // The entry normal (zero: no probe had run) has dropped out; 30 level normals remain.
    ExpectNear(r->orientationNormal, {0, 2, 0}, 1e-5f);
}

TEST_F(Rider, CrashObjectCrashesTheRiderAndPlaysItsSoundOnce) {
    for (bool withSound : {false, true}) {
        SCOPED_TRACE(withSound ? "with a sound" : "silent");
        NewWorld();
        Plane();
        BoxCollider* wall = Box("Wall", "Crash", {0, 0.6f, 1.2f}, {2, 1, 0.2f});
        AudioSource* sound = withSound ? wall->gameObject().AddComponent<AudioSource>() : nullptr;
        PMC* r = RiderIn(State::Grounded, {0, 0, 0}, kIdentityRotation, {0, 0, 6});
        ScopedLogCapture log;
        int ticks = 0;
        while (r->state == State::Grounded && ticks < 50) {
            Step();
            ++ticks;
        }
        EXPECT_EQ(r->state, State::Crashed);
        EXPECT_GT(ticks, 1);
        EXPECT_EQ(log.sink().Count("Hit crash object."), 1);
        EXPECT_EQ(events.lines, (std::vector<std::string>{"StateChange Grounded>Crashed"}));
        Steps(5);
        if (sound) {
            EXPECT_EQ(sound->playCount(), 1u);
        }
    }
}

// Tuning values of zero from data take the limit of their divisions: the ride goes on in numbers.
TEST_F(Rider, ZeroTuningValuesKeepTheRideFinite) {
    struct Case {
        const char* name;
        void (*tune)(PMC&);
    };
    for (const Case& c :
         {Case{"preloadTime", [](PMC& r) { r.preloadTime = 0; }},
          Case{"maxPumpAxleAngleDifference", [](PMC& r) { r.maxPumpAxleAngleDifference = 0; }},
          Case{"pumpSpeedRange",
               [](PMC& r) {
                   r.pumpSpeedRange = {5, 5};
               }},
          Case{"pumpPreloadTime", [](PMC& r) { r.pumpPreloadTime = 0; }},
          Case{"orientationNormalBufferSize", [](PMC& r) { r.orientationNormalBufferSize = 0; }},
          Case{"pumpMaxSpeed", [](PMC& r) { r.pumpMaxSpeed = 0; }},
          Case{"kickturnGraceTime", [](PMC& r) { r.kickturnGraceTime = 0; }}}) {
        SCOPED_TRACE(c.name);
        NewWorld();
        Kink(12);
        PMC* r = RiderIn(State::Grounded, {0, 0, -3}, kIdentityRotation, {0, 0, 4});
        c.tune(*r);
        for (int i = 0; i < 120; ++i) {
            Step({.held = (i / 10) % 2 ? std::vector<std::string>{"Pump"} : std::vector<std::string>{},
                  .axes = {{"Steer", i < 60 ? 1.0f : -1.0f}}});
            ExpectFinite(*r);
            if (HasFailure()) return;
        }
        if (std::string(c.name) == "maxPumpAxleAngleDifference") {
            EXPECT_EQ(r->PerAxleGroundNormalDif01(), 0.0f);
        }
    }
}

} // namespace
} // namespace kt::ridertest
