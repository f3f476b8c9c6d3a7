// Pumping and kickturns: what a release gains from its load, the axles' ground and the speed, the
// lock after a release, a release above the speed cap, pumping while frozen; the kickturn's start,
// pivot axle, grace time and crash, and level ground that leaves it alone.
#include "CountingAdverts.h"
#include "RiderTestWorld.h"

#include "engine/services/Log.h"
#include "game/flow/CheckLC.h"

namespace kt::ridertest {
namespace {

class Pump : public RiderWorld {
protected:
    // A grounded rider at rest straddling the kink (rear axle on the level, front axle on the rise),
    // or on level ground for 0 degrees.
    PMC* OnKink(float degrees) {
        NewWorld();
        if (degrees > 0)
            Kink(degrees);
        else
            Plane();
        PMC* r = RiderIn(State::Grounded, {0, 0, 0});
        Steps(2);
        EXPECT_NEAR(r->PerAxleGroundNormalDif(), degrees, 1e-2f);
        r->OnPumpUp.AddListener([this, r](float e) {
            efficiency = e;
            velocityAtPumpUp = r->velocity;
        });
        events.Clear();
        return r;
    }
    // Presses "Pump" and holds it for `ticks` ticks in all (the press tick included).
    void HoldPump(int ticks) { Steps(ticks, {.held = {"Pump"}}); }

    float efficiency = -1.0f;
    glm::vec3 velocityAtPumpUp{-1.0f};
};

TEST_F(Pump, ReleaseGainsByLoadAxleAngleAndSpeed) {
    struct Case {
        float kink;
        int heldTicks;
        float speed;
        float efficiency;
        float speedAfter;
    };
    // Gain 1 at speed 0 rising to 2 at 12; the result is capped at 12.
    for (const Case& c : {Case{12, 8, 6, 1, 12}, Case{12, 8, 2, 1, 2 * (1 + (1 + 2 / 12.0f))},
                          Case{5, 8, 2, 0.5f, 2 * (1 + 0.5f * (1 + 2 / 12.0f))}, Case{12, 8, 11.9f, 1, 12},
                          Case{12, 8, 0, 1, 0},
                          // 0.14 s of holding is short of the 0.15 s preload: nothing gained.
                          Case{12, 7, 6, 0, 6},
                          // Axles on one plane: nothing gained.
                          Case{0, 8, 6, 0, 6}}) {
        SCOPED_TRACE(testing::Message()
                     << "kink " << c.kink << " held " << c.heldTicks << " speed " << c.speed);
        PMC* r = OnKink(c.kink);
        HoldPump(c.heldTicks);
        EXPECT_EQ(events.lines, std::vector<std::string>{"PumpDown"});
        EXPECT_TRUE(r->inPump);
        const glm::vec3 v = r->transform().forward() * c.speed;
        r->velocity = v;
        Step();
        ASSERT_EQ(events.lines.size(), 2u);
        EXPECT_NEAR(efficiency, c.efficiency, 1e-3f);
        EXPECT_NEAR(glm::length(velocityAtPumpUp), c.speedAfter, 1e-3f);
        if (c.speed > 0) {
            EXPECT_NEAR(glm::dot(glm::normalize(velocityAtPumpUp), glm::normalize(v)), 1.0f, 1e-6f);
        }
        EXPECT_FALSE(r->inPump);
        EXPECT_TRUE(r->pumpLock);
        EXPECT_EQ(r->PumpPreload(), 0.0f);
        ExpectFinite(*r);
    }
}

// The caps hold at the ends of the declared ranges and for speeds whose squared length overflows a float:
// the speed comes out at the cap in the direction it had, never a standstill or NaN.
TEST_F(Pump, BoostAndPumpCapTheSpeedAtTheEndsOfTheRanges) {
    struct Case {
        const char* name;
        glm::vec3 velocity; // before the drop-in boost
        float dropInPower;
        float cap;
        glm::vec3 after;
    };
    const float r2 = std::sqrt(0.5f);
    for (const Case& c : {
             Case{"strongest boost, lowest cap", {0, 0, 0}, 50, 0.1f, {0, -0.1f, 0}},
             Case{"strongest boost, highest cap",
                  {0, 0, -100},
                  50,
                  100,
                  glm::vec3(0, -1, -2) * 100.0f / std::sqrt(5.0f)},
             Case{"a speed past 1.8e19 along x", {3e30f, 0, 0}, 2, 12, {12, 0, 0}},
             Case{"the largest floats", {3e38f, -3e38f, 0}, 50, 100, glm::vec3(r2, -r2, 0) * 100.0f},
         }) {
        SCOPED_TRACE(c.name);
        NewWorld();
        PMC* r = Spawn({0, 5, 0});
        Step(); // the first PreDrop tick ignores the drop-in
        r->dropInPower = c.dropInPower;
        r->pumpMaxSpeed = c.cap;
        r->velocity = c.velocity;
        Step({.held = {"Drop In"}});
        ASSERT_EQ(r->state, State::Airborne);
        ExpectNear(r->velocity, c.after, 1e-4f * c.cap);
        ExpectFinite(*r);
    }
    // The strongest gain at the highest cap, just below it: the release gains up to the cap.
    PMC* r = OnKink(12);
    r->pumpMaxSpeed = 100;
    r->minPumpSpeedMultiplier = r->maxPumpSpeedMultiplier = 10;
    r->pumpSpeedRange = {0, 100};
    HoldPump(8);
    r->velocity = r->transform().forward() * 99.0f;
    Step();
    EXPECT_NEAR(glm::length(velocityAtPumpUp), 100.0f, 1e-3f);
}

TEST_F(Pump, PressDuringTheLockIsIgnoredUntilItExpires) {
    PMC* r = OnKink(0);
    HoldPump(8);
    Step();
    ASSERT_EQ(events.lines, (std::vector<std::string>{"PumpDown", "PumpUp 0"}));
    // Held again from the next tick: the lock of 0.15 s swallows the press until the tick after it ends.
    for (int tick = 1; tick <= 7; ++tick) {
        Step({.held = {"Pump"}});
        EXPECT_FALSE(r->inPump) << "tick " << tick;
    }
    EXPECT_EQ(events.Count("PumpDown"), 1);
    Step({.held = {"Pump"}});
    EXPECT_TRUE(r->inPump);
    EXPECT_FALSE(r->pumpLock);
    EXPECT_EQ(events.Count("PumpDown"), 2);
}

TEST_F(Pump, ReleaseAboveTheCapWaitsUntilTheSpeedIsDownToIt) {
    // On a kink: deferred at 12.5, then applied in full once the speed is 6.
    PMC* r = OnKink(12);
    HoldPump(8);
    r->velocity = r->transform().forward() * 12.5f;
    Step();
    EXPECT_TRUE(r->inPump);
    EXPECT_EQ(events.Count("PumpUp 1"), 0);
    r->velocity = r->transform().forward() * 6.0f;
    Step();
    EXPECT_EQ(events.lines, (std::vector<std::string>{"PumpDown", "PumpUp 1"}));
    EXPECT_NEAR(glm::length(velocityAtPumpUp), 12.0f, 1e-4f);

    // On level ground: ground drag brings 12.2 down to the cap; the release lands on the first tick
    // that starts at or below it.
    r = OnKink(0);
    HoldPump(8);
    r->velocity = {0, 0, 12.2f};
    int ticks = 0;
    for (bool released = false; !released && ticks < 30; ++ticks) {
        const float speedBefore = glm::length(r->velocity);
        Step();
        released = events.Count("PumpUp 0") == 1;
        EXPECT_EQ(released, speedBefore <= 12.0f) << "speed " << speedBefore;
    }
    EXPECT_EQ(events.Count("PumpUp 0"), 1);
    EXPECT_GT(ticks, 3);
    EXPECT_LE(glm::length(velocityAtPumpUp), 12.0f);
}

TEST_F(Pump, FrozenRiderStaysPutButItsReleaseStillActs) {
    PMC* r = OnKink(12);
    HoldPump(8);
    r->frozen = true;
    r->velocity = r->transform().forward() * 2.0f;
    const glm::vec3 p = r->transform().position();
    Step();
    EXPECT_EQ(events.Count("PumpUp 1"), 1);
    EXPECT_NEAR(glm::length(r->velocity), 2 * (1 + (1 + 2 / 12.0f)), 1e-3f);
    EXPECT_EQ(r->transform().position(), p);
}

class Kickturn : public RiderWorld {
protected:
    // A grounded rider on a 20-degree bank (fall line -x), turned `yaw` degrees from facing across it.
    PMC* OnBank(float yaw, float speed) {
        NewWorld();
        Bank(20);
        const glm::vec3 normal(-std::sin(20 * kDeg2Rad), std::cos(20 * kDeg2Rad), 0);
        const glm::quat rotation = FromToRotation(kUp, normal) * Euler(0, yaw, 0);
        PMC* r = RiderIn(State::Grounded, {0, 0, 0}, rotation);
        r->velocity = rotation * kForward * speed;
        return r;
    }
};

TEST_F(Kickturn, StartsWhenSlowWithTheBoardAcrossTheSlope) {
    struct Case {
        const char* name;
        float yaw;
        float speed;
        bool starts;
        bool onFrontAxle;
    };
    for (const Case& c :
         {Case{"at rest across", 0, 0, true, false}, Case{"slowly forward", 0, 2.9f, true, false},
          Case{"slowly tail first", 0, -0.5f, true, true}, Case{"fast enough", 0, 3.1f, false, false},
          Case{"at rest down the fall line", -90, 0, false, false}}) {
        SCOPED_TRACE(c.name);
        PMC* r = OnBank(c.yaw, c.speed);
        Step();
        EXPECT_EQ(r->InKickturn(), c.starts);
        if (!c.starts) continue;
        EXPECT_NEAR(r->projectedGravityToForwardAngle, 90.0f, 1e-2f);
        EXPECT_EQ(r->kickturnTimer, 0.5f);
        EXPECT_EQ(r->turningAxle.Get(), c.onFrontAxle ? r->frontAxle.Get() : r->rearAxle.Get());
    }
}

TEST_F(Kickturn, HeldPastItsGraceTimeCrashesAndSchedulesTheLevelFailedPage) {
    CheckLC* counter = nullptr;
    PMC* r = OnBank(0, 0);
    counter = GameObject::Create("Level")->AddComponent<CheckLC>();
    ScopedLogCapture log;
    Step();
    ASSERT_TRUE(r->InKickturn());
    int ticks = 0;
    while (r->state == State::Grounded && ticks < 40) {
        Step();
        ++ticks;
    }
    EXPECT_EQ(ticks, 25) << "0.5 s after the start";
    EXPECT_EQ(r->state, State::Crashed);
    EXPECT_LE(r->kickturnTimer, 0.0f);
    EXPECT_EQ(log.sink().Count("Too Slow, too steep, too long."), 1);
    EXPECT_TRUE(counter->IsInvoking("Call_LF"));
    EXPECT_EQ(events.lines, std::vector<std::string>{"StateChange Grounded>Crashed"});
}

TEST_F(Kickturn, SteeringTurnsFastAboutThePivotAxle) {
    PMC* r = OnBank(0, 0);
    Step();
    ASSERT_TRUE(r->InKickturn());
    for (int tick = 0; tick < 4; ++tick) {
        const glm::vec3 pivot = r->rearAxle.Get()->position();
        const glm::vec3 nose = r->frontAxle.Get()->position();
        // The rate blends from the ground's 30 towards 520 by the curve at the board's angle to the
        // fall line (square across: the full value); the rider's curve is the identity.
        const float blend = r->projectedGravityToForwardAngle01;
        Step({.axes = {{"Steer", 1.0f}}});
        ASSERT_TRUE(r->InKickturn());
        if (tick == 0) {
            EXPECT_NEAR(r->currentRotationSpeed, 520.0f * SteerNow() * kDt, 1e-3f);
        }
        EXPECT_NEAR(r->currentRotationSpeed, (30.0f + 490.0f * blend) * SteerNow() * kDt, 1e-3f)
            << "tick " << tick;
        ExpectNear(r->rearAxle.Get()->position(), pivot, 2e-3f);
        EXPECT_GT(glm::distance(r->frontAxle.Get()->position(), nose), 0.005f);
    }
    EXPECT_LT(r->projectedGravityToForwardAngle01, 0.95f) << "the board has turned towards the fall line";
}

TEST_F(Kickturn, TwoCrashRequestsInOneTickScheduleTwiceAndChangeOnce) {
    PMC* r = OnBank(0, 0);
    Step();
    ASSERT_TRUE(r->InKickturn());
    GameObject::Create("Level")->AddComponent<CheckLC>();
    test::CountingAdverts adverts; // each level-failed page asks for one
    r->kickturnTimer = 0.01f;      // this tick's kickturn step crashes too
    Box("Post", "Crash", r->transform().position() + r->transform().up() * 0.6f, {0.2f, 0.2f, 0.2f});
    ScopedLogCapture log;
    Step();
    EXPECT_EQ(r->state, State::Crashed);
    EXPECT_EQ(events.lines, std::vector<std::string>{"StateChange Grounded>Crashed"});
    EXPECT_EQ(log.sink().Count("Hit crash object."), 1);
    EXPECT_EQ(log.sink().Count("Player is crashed and will remain so. :)"), 1);
    EXPECT_FALSE(log.sink().Contains("Too Slow, too steep, too long.")) << "a refused change logs no reason";
    Steps(60);
    EXPECT_EQ(adverts.interstitials, 2);
}

TEST_F(Kickturn, LevelGroundNeitherStartsNorEndsOne) {
    for (bool inKickturn : {false, true}) {
        SCOPED_TRACE(inKickturn ? "in a kickturn" : "not in one");
        NewWorld();
        Plane();
        PMC* r = RiderIn(State::Grounded, {0, 0, 0});
        r->kickturnPossible = inKickturn;
        r->kickturnTimer = 0.3f;
        Steps(40);
        EXPECT_EQ(r->InKickturn(), inKickturn);
        EXPECT_EQ(r->kickturnTimer, 0.3f);
        EXPECT_EQ(r->state, State::Grounded);
    }
}

} // namespace
} // namespace kt::ridertest
