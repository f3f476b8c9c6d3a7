// Grinding: the approach angle's effect on the start, the requests that are refused, the choice of the
// nearer spline, running off an end, the speed kept afterwards, the cooldown, a rail on a turned object,
// and letting go of "Grind" over the ground.
#include "RiderTestWorld.h"

#include "engine/services/Log.h"

namespace kt::ridertest {
namespace {

class Grind : public RiderWorld {
protected:
    // A rail along +x at height 1 from x -5 to 5.
    GrindSpline* StraightRail() { return Rail({-5, 1, 0}, {5, 1, 0}); }

    // An airborne rider whose (empty) trick input has been steady for 0.12 s, then put at `at` with
    // `velocity`; the next tick holding "Grind" requests the grind there.
    PMC* ReadyToGrind(glm::vec3 at, glm::vec3 velocity) {
        PMC* r = RiderIn(State::Airborne, at + glm::vec3(0, 30, 0));
        r->autoAlign = false;
        Steps(6);
        r->transform().SetPosition(at);
        r->velocity = velocity;
        events.Clear();
        return r;
    }
    // A rider grinding the straight rail at `x`, moving along +x.
    PMC* Grinding(float x, float speed) {
        StraightRail();
        PMC* r = ReadyToGrind({x, 1, 0}, {speed, 0, 0});
        Step({.held = {"Grind"}});
        EXPECT_EQ(r->state, State::Grinding);
        events.Clear();
        return r;
    }
};

// A horizontal direction at exactly `degrees` to t as the rider measures it (the nearest float
// direction to that heading for which the measured angle is exactly that value).
glm::vec3 HeadingAt(float degrees, glm::vec3 t) {
    const float a = degrees * kDeg2Rad;
    glm::vec3 v(std::cos(a), 0, std::sin(a));
    if (Angle(t, Normalize(v)) == degrees) return v;
    for (int step = 1; step < 4000; ++step)
        for (float sign : {1.0f, -1.0f}) {
            glm::vec3 w = v;
            w.x = v.x + sign * step * 1e-8f;
            if (Angle(t, Normalize(w)) == degrees) return w;
        }
    ADD_FAILURE() << "no direction measures exactly " << degrees;
    return v;
}

TEST_F(Grind, ApproachAngleDecidesTheStartVelocity) {
    struct Case {
        float angle;
        int along; // +1 along the rail's direction, -1 against it, 0 stopped
        bool exact;
    };
    for (const Case& c : {Case{0, 1, false}, Case{84.9f, 1, false}, Case{85, 1, true}, Case{85.1f, 0, false},
                          Case{90, 0, false}, Case{94.9f, 0, false}, Case{95, -1, true},
                          Case{95.1f, -1, false}, Case{180, -1, false}}) {
        SCOPED_TRACE(c.angle);
        NewWorld();
        GrindSpline* rail = StraightRail();
        const glm::vec3 t = rail->Spline()->GetTangent(0.5f);
        const float a = c.angle * kDeg2Rad;
        const glm::vec3 heading = c.exact ? HeadingAt(c.angle, t) : glm::vec3(std::cos(a), 0, std::sin(a));
        const glm::vec3 v = Normalize(heading) * 5.0f;
        PMC* r = ReadyToGrind({0, 1, 0}, v);
        Step({.held = {"Grind"}});
        ASSERT_EQ(r->state, State::Grinding);
        EXPECT_EQ(events.lines, (std::vector<std::string>{"GrindTrick", "StateChange Airborne>Grinding"}));
        ASSERT_NE(r->CurrentGrind(), nullptr);
        EXPECT_EQ(r->CurrentGrind()->name, "50-50");
        ExpectNear(r->velocity, t * (4.0f * static_cast<float>(c.along)), 1e-5f);
        ExpectFinite(*r);
    }
}

TEST_F(Grind, RequestsThatFindNoGrindDoNothing) {
    struct Case {
        const char* name;
        glm::vec3 at;
        glm::vec3 velocity;
        bool grinds;
        void (*tune)(PMC&);
    };
    const auto none = [](PMC&) {};
    for (const Case& c : {
             Case{"rising, on the rail", {0, 1, 0}, {3, 0.5f, 0}, true, none},
             Case{"falling", {0, 1, 0}, {3, -0.1f, 0}, false, none},
             Case{"falling, allowed",
                  {0, 1, 0},
                  {3, -0.1f, 0},
                  true,
                  [](PMC& r) { r.allowGrindsWithNegativeYVel = true; }},
             Case{"within lock-in range", {0, 1.2f, 0}, {3, 0, 0}, true, none},
             Case{"beyond lock-in range", {0, 1.3f, 0}, {3, 0, 0}, false, none},
             Case{"past the end", {5.5f, 1, 0}, {3, 0, 0}, false, none},
             Case{"past the start", {-5.2f, 1, 0}, {3, 0, 0}, false, none},
             Case{"cooling down", {0, 1, 0}, {3, 0, 0}, false, [](PMC& r) { r.grindCDClock = 0.1f; }},
             Case{"trick input just changed",
                  {0, 1, 0},
                  {3, 0, 0},
                  false,
                  [](PMC& r) { r.timeSinceTrickinputChange = 0.05f; }},
             Case{"no grind for no direction",
                  {0, 1, 0},
                  {3, 0, 0},
                  false,
                  [](PMC& r) {
                      auto set = std::make_shared<TrickSet>(*r.tricks.get());
                      std::erase_if(set->grinds, [](const kt::Grind& g) { return g.inputCue == Dir::None; });
                      r.tricks = AssetRef<TrickSet>("no-none", set);
                  }},
         }) {
        SCOPED_TRACE(c.name);
        NewWorld();
        StraightRail();
        PMC* r = ReadyToGrind(c.at, c.velocity);
        c.tune(*r);
        Step({.held = {"Grind"}});
        EXPECT_EQ(r->state, c.grinds ? State::Grinding : State::Airborne);
        if (!c.grinds) {
            EXPECT_TRUE(events.lines.empty());
        }
    }
}

// A grind requested from the ground ends the grounded tick there: nothing of the ground's placement,
// redirect, movement or drag touches the grind's start.
TEST_F(Grind, StartsFromTheGroundAndTheGroundedTickStops) {
    Plane();
    GrindSpline* rail = Rail({0, 0, -5}, {0, 0, 5});
    PMC* r = RiderIn(State::Grounded, {0, 0, -3}, kIdentityRotation, {0, 0, 4});
    int ticks = 0;
    while (r->state == State::Grounded && ticks < 20) {
        const glm::vec3 p = r->transform().position();
        const float speed = glm::length(r->velocity);
        Step({.held = {"Grind"}});
        ++ticks;
        if (r->state != State::Grinding) continue;
        ExpectNear(r->velocity, rail->Spline()->GetTangent(r->currentGrindSplinePos01) * (0.8f * speed),
                   1e-5f);
        // Only put onto the rail, on which it already stood: the grounded tick moved it no further.
        EXPECT_EQ(r->transform().position(), rail->Spline()->GetPosition(r->currentGrindSplinePos01));
        ExpectNear(r->transform().position(), p, 1e-5f);
    }
    ASSERT_EQ(r->state, State::Grinding);
    EXPECT_EQ(ticks, 5) << "once the empty trick input has been steady for 0.1 s";
    EXPECT_EQ(events.lines, (std::vector<std::string>{"GrindTrick", "StateChange Grounded>Grinding"}));
}

TEST_F(Grind, NearerOfTwoSplinesInRangeIsGround) {
    for (bool nearerFirst : {true, false}) {
        SCOPED_TRACE(nearerFirst ? "nearer listed first" : "nearer listed second");
        NewWorld();
        GrindSpline* nearer = nullptr;
        for (float z : nearerFirst ? std::vector<float>{0.1f, 0.2f} : std::vector<float>{0.2f, 0.1f}) {
            GrindSpline* rail = Rail({-5, 1, z}, {5, 1, z});
            if (z == 0.1f) nearer = rail;
        }
        PMC* r = ReadyToGrind({0, 1, 0}, {3, 0, 0});
        Step({.held = {"Grind"}});
        ASSERT_EQ(r->state, State::Grinding);
        EXPECT_EQ(r->currentGrindSpline.Get(), nearer);
        Step({.held = {"Grind"}});
        EXPECT_NEAR(r->transform().position().z, 0.1f, 1e-4f) << "on the nearer rail";
    }
}

// How the board lies on the rail: along it in the sense of travel for a tangent grind, across it for
// the slides, each turned round when the rider travels tail first.
TEST_F(Grind, BoardLiesAsTheGrindTrickSays) {
    struct Case {
        const char* name;
        const char* direction; // trick button held, or none
        float travel;          // along x
        bool tailFirst;
        int sense; // expected forward: +-1 times the rail's direction, or +-1 times "across"
        bool across;
    };
    for (const Case& c : {Case{"50-50 along the rail", nullptr, 3, false, 1, false},
                          Case{"50-50 against the rail", nullptr, -3, false, -1, false},
                          Case{"50-50 tail first", nullptr, 3, true, -1, false},
                          Case{"boardslide", "Trick Left", 3, false, -1, true},
                          Case{"boardslide tail first", "Trick Left", 3, true, 1, true},
                          Case{"lipslide", "Trick Right", 3, false, 1, true},
                          Case{"lipslide tail first", "Trick Right", 3, true, -1, true}}) {
        SCOPED_TRACE(c.name);
        NewWorld();
        // Rolled 40 degrees: "across" is then the world's down made perpendicular to the rail's up.
        GrindSpline* rail =
            Rail({-5, 1, 0}, {5, 1, 0}, GrindSpline::SplineType::Rail, kIdentityRotation, 40.0f);
        FrameInput input;
        if (c.direction) input.held = {c.direction};
        PMC* r = RiderIn(State::Airborne, {0, 31, 0});
        r->autoAlign = false;
        Steps(8, input);
        r->transform().SetPosition({0, 1, 0});
        r->velocity = {c.travel, 0, 0};
        r->movingBackwards = c.tailFirst; // as the last airborne tick found it
        input.held.push_back("Grind");
        Steps(30, input);
        ASSERT_EQ(r->state, State::Grinding);
        const glm::vec3 up = rail->Spline()->GetUp(0.5f);
        const glm::vec3 across = Normalize(glm::vec3(0, -1, 0) - up * glm::dot(glm::vec3(0, -1, 0), up));
        const glm::vec3 along = rail->Spline()->GetTangent(0.5f);
        ExpectNear(r->transform().forward(), (c.across ? across : along) * static_cast<float>(c.sense),
                   1e-3f);
        ExpectNear(r->transform().up(), c.across ? up : Normalize(up - along * glm::dot(up, along)), 1e-3f);
        ExpectNear(r->GrindSplineUp(), up, 1e-5f);
    }
}

// Leaving over the ground the board first turns its heading with the rail's up, and only then rights
// itself onto the ground.
TEST_F(Grind, ExitTurnsTheHeadingBeforeSettlingOnTheGround) {
    // Ground rising 10 degrees towards +z: its way down runs across the rail, so the exit turns the
    // heading a quarter turn.
    const float slope = std::tan(10 * kDeg2Rad);
    Mesh("Slope",
         {{-20, -20 * slope, -20}, {-20, 20 * slope, 20}, {20, 20 * slope, 20}, {20, -20 * slope, -20}},
         {0, 1, 2, 0, 2, 3});
    const glm::vec3 groundUp = Normalize({0, 1, -slope});
    const float rise = std::tan(20 * kDeg2Rad);
    GrindSpline* rail = Rail({-2, 0.1f - 2 * rise, 0}, {2, 0.1f + 2 * rise, 0});
    // A square approach stops the rider on the rail; a crawl along it, above the stall speed, keeps the
    // grind going while the exit still happens in one place.
    PMC* r = ReadyToGrind({0, 0.1f, 0}, {0, 0, 3});
    Step({.held = {"Grind"}});
    ASSERT_EQ(r->state, State::Grinding);
    ASSERT_EQ(r->velocity, glm::vec3(0.0f));
    r->grindDrag = 0.0f;
    r->velocity = Normalize({1, rise, 0}) * 0.2f;
    Steps(20, {.held = {"Grind"}});
    const glm::vec3 railUp = rail->Spline()->GetUp(r->currentGrindSplinePos01);
    ASSERT_GT(Angle(railUp, kUp), 19.0f);
    std::vector<glm::quat> rotations;
    for (int tick = 0; tick < 60 && r->state == State::Grinding; ++tick) {
        Step();
        rotations.push_back(r->transform().rotation());
    }
    ASSERT_EQ(r->state, State::Grounded);
    const glm::vec3 heading = rotations.back() * kForward;
    size_t turned = 0;
    while (turned < rotations.size() && Angle(rotations[turned] * kForward, heading) > 0.5f)
        ++turned;
    ASSERT_LT(turned + 2, rotations.size()) << "settling onto the ground takes ticks of its own";
    const glm::vec3 railUpAcross = Normalize(railUp - heading * glm::dot(railUp, heading));
    EXPECT_LT(Angle(rotations[turned] * kUp, railUpAcross), 1.0f) << "still leaning with the rail";
    EXPECT_GT(Angle(rotations[turned] * kUp, groundUp), 10.0f);
    EXPECT_LT(Angle(rotations.back() * kUp, groundUp), 0.5f);
    EXPECT_NEAR(glm::dot(heading, groundUp), 0.0f, 1e-3f);
    EXPECT_GT(Angle(heading, kRight), 80.0f) << "the heading turned across the rail";
}

TEST_F(Grind, RunningOffTheEndTakesOffAfterFinishingTheGrind) {
    PMC* r = Grinding(4.0f, 5.0f);
    float finished = -1.0f;
    r->OnGrindFinish.AddListener([&](float d) { finished = d; });
    ScopedLogCapture log;
    int ticks = 0;
    while (r->state == State::Grinding && ticks < 100) {
        Step({.held = {"Grind"}});
        ++ticks;
        ExpectFinite(*r);
    }
    ASSERT_EQ(r->state, State::Airborne);
    EXPECT_EQ(events.lines,
              (std::vector<std::string>{"GrindFinish", "TakeOff", "StateChange Grinding>Airborne"}));
    EXPECT_TRUE(log.sink().Contains("---- Airborne State"));
    EXPECT_NEAR(finished, 1.0f, 0.1f) << "about the metre to the end";
    EXPECT_EQ(r->grindDistance, 0.0f);
    EXPECT_EQ(r->grindTime, 0.0f);
    EXPECT_EQ(r->grindCDClock, 0.5f);
    EXPECT_EQ(r->CurrentGrind(), nullptr);
    EXPECT_FALSE(r->inGrindTrick);
}

// Leaving the rail for the air in the middle of the exit turn must not keep the exit flag: with it
// set, every later grind trick would be refused for the rest of the rider's life.
TEST_F(Grind, LeavingDuringTheExitTurnLeavesLaterGrindsPossible) {
    PMC* r = Grinding(-2.0f, 5.0f);
    r->exitGrind = true; // in the middle of the exit turn
    r->SetState(State::Airborne, "");
    EXPECT_FALSE(r->exitGrind);
    EXPECT_EQ(r->grindTime, 0.0f);
}

TEST_F(Grind, SpeedKeptAfterwardsGrowsWithTheGrindsLength) {
    struct Case {
        const char* name;
        float grindTime;
        float speed;
        float pitch; // nose down, degrees
        glm::vec3 expected;
        float timeForFullShare = 1.5f;
    };
    const glm::vec3 noseUpBack = -glm::vec3(0, std::sin(30 * kDeg2Rad), std::cos(30 * kDeg2Rad));
    const float capped = 12.0f / std::sqrt(14.0f * 14.0f + 4.0f);
    for (const Case& c : {Case{"long", 3, 10, 0, {0, -2, 7}}, Case{"full length", 1.5f, 10, 0, {0, -2, 7}},
                          Case{"short", 0.3f, 10, 0, {0, -2, 1.4f}},
                          Case{"long and fast", 3, 20, 0, glm::vec3(0, -2, 14) * capped},
                          Case{"nose up", 3, 10, -30, noseUpBack * 7.0f + glm::vec3(0, -2, 0)},
                          Case{"no time for the full share", 3, 10, 0, {0, -2, 0}, 0.0f}}) {
        SCOPED_TRACE(c.name);
        NewWorld();
        PMC* r = Grinding(0, 3);
        r->grindTimeForMaxSpeedrecoup = c.timeForFullShare;
        r->grindTime = c.grindTime;
        r->velocity = {c.speed, 0, 0};
        r->transform().SetRotation(Euler(c.pitch, 0, 0));
        r->transform().SetPosition({0, 2, 0}); // out of reach: the grind ends into the air
        glm::vec3 atFinish{-99.0f};
        r->OnGrindFinish.AddListener([&](float) { atFinish = r->velocity; });
        Step({.held = {"Grind"}});
        ASSERT_EQ(r->state, State::Airborne);
        ExpectNear(atFinish, c.expected, 1e-4f);
        ExpectNear(r->velocity, c.expected, 1e-4f);
        ExpectFinite(*r);
    }
}

TEST_F(Grind, AnotherGrindWaitsHalfASecondOfCooldown) {
    PMC* r = Grinding(0, 3);
    r->transform().SetPosition({0, 2, 0});
    Step({.held = {"Grind"}});
    ASSERT_EQ(r->state, State::Airborne);
    int tick = 0;
    while (r->state == State::Airborne && tick < 40) {
        r->transform().SetPosition({0, 1, 0});
        r->velocity = {3, 0, 0};
        Step({.held = {"Grind"}});
        ++tick;
    }
    EXPECT_EQ(r->state, State::Grinding);
    EXPECT_EQ(tick, 25) << "0.5 s after the end of the last grind";
}

// The grind follows the spline in world space: on a rail object turned a quarter about up, local +x
// runs along world -z.
TEST_F(Grind, FollowsARailOnATurnedObject) {
    Rail({-5, 1, 0}, {5, 1, 0}, GrindSpline::SplineType::Rail, Euler(0, 90, 0));
    PMC* r = ReadyToGrind({0, 1, 0}, {0, 0, -5});
    Step({.held = {"Grind"}});
    ASSERT_EQ(r->state, State::Grinding);
    const float z0 = r->transform().position().z;
    Steps(10, {.held = {"Grind"}});
    ASSERT_EQ(r->state, State::Grinding);
    EXPECT_LT(r->transform().position().z, z0 - 0.5f);
    EXPECT_NEAR(r->transform().position().x, 0.0f, 1e-4f);
    EXPECT_NEAR(r->transform().position().y, 1.0f, 1e-4f);
    // 4 along the rail at the start, less the grind's drag each tick; the distance counts the travel.
    float speed = 4.0f, travelled = 0.0f;
    for (int i = 0; i < 10; ++i) {
        travelled += speed * kDt;
        speed *= 1.0f - 0.35f * kDt;
    }
    EXPECT_NEAR(glm::length(r->velocity), speed, 1e-4f);
    EXPECT_NEAR(r->grindDistance, travelled, 1e-4f);
}

TEST_F(Grind, LettingGoOverGroundTurnsTheBoardBackAndRollsAway) {
    // Ground falling away towards -z across the rail: the exit turns the board down it.
    const float slope = std::tan(10 * kDeg2Rad);
    Mesh("Slope",
         {{-20, -20 * slope, -20}, {-20, 20 * slope, 20}, {20, 20 * slope, 20}, {20, -20 * slope, -20}},
         {0, 1, 2, 0, 2, 3});
    const glm::vec3 groundUp = Normalize({0, 1, -slope});
    Rail({-5, 0.1f, 0}, {5, 0.1f, 0});
    PMC* r = ReadyToGrind({-3, 0.1f, 0}, {4, 0, 0});
    Step({.held = {"Grind"}});
    ASSERT_EQ(r->state, State::Grinding);
    EXPECT_EQ(r->CurrentGrindAlignment(), Align::Tangent);
    Steps(20, {.held = {"Grind"}});
    ASSERT_EQ(r->state, State::Grinding);
    // The board lies along the rail, in the sense of travel.
    EXPECT_NEAR(glm::dot(r->transform().forward(), glm::vec3(1, 0, 0)), 1.0f, 1e-4f);
    EXPECT_GT(r->grindTime, 0.35f);
    events.Clear();

    Step();
    EXPECT_TRUE(r->exitGrind);
    EXPECT_EQ(r->CurrentGrindAlignment(), Align::OrthoReverse) << "a tangent grind leaves across the rail";
    const float grindTime = r->grindTime;
    int ticks = 1;
    while (r->state == State::Grinding && ticks < 60) {
        Step();
        ++ticks;
        if (r->state == State::Grinding) {
            EXPECT_EQ(r->grindTime, grindTime) << "the exit does not count as grinding";
        }
    }
    ASSERT_EQ(r->state, State::Grounded);
    EXPECT_GT(ticks, 5) << "the board turns at 400 degrees per second";
    EXPECT_EQ(events.lines, (std::vector<std::string>{"GrindFinish", "StateChange Grinding>Grounded"}));
    EXPECT_FALSE(r->exitGrind);
    EXPECT_EQ(r->grindTime, 0.0f) << "the tick that completed the exit adds no time to the next grind";
    EXPECT_FALSE(r->RailInReach());
    EXPECT_LT(Angle(r->transform().up(), groundUp), 0.5f);
    EXPECT_EQ(r->orientationNormalBuffer.size(), 1u);
    EXPECT_EQ(r->grindCDClock, 0.5f);
    Steps(10);
    EXPECT_EQ(r->state, State::Grounded);
    ExpectFinite(*r);
}

} // namespace
} // namespace kt::ridertest
