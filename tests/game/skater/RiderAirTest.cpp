// Flight and landing: the landing angle and the hardcore rules, the spin reported on landing, the
// spin rate, the board's attitude in the air, unskatable ground, and the steps that still run in the
// tick of a touchdown.
#include "RiderTestWorld.h"

#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"

namespace kt::ridertest {
namespace {

class Landing : public RiderWorld {
protected:
    struct Touchdown {
        State state = State::Airborne;
        std::vector<std::string> events;
        int ticks = 0;
        bool tooSteepLogged = false;
        bool grabbedLogged = false;
        bool landedLogged = false; // the developer line of an accepted landing, at error level
    };

    // A level board (facing +z) flying down onto level ground, travelling `heading` degrees off its
    // axis (about world up), from `height`; `input` is held throughout. Ends at the touchdown.
    Touchdown FlyDown(float heading, bool hardcore, float maxLandingAngle = 30.0f, float height = 0.3f,
                      const FrameInput& input = {}, float spin = 0.0f) {
        NewWorld();
        if (hardcore) engine().settings().SetInt("Hardcore", 1);
        Plane();
        const float h = heading * kDeg2Rad;
        rider = RiderIn(State::Airborne, {0, height, 0}, kIdentityRotation,
                        {3 * std::sin(h), -4, 3 * std::cos(h)});
        rider->autoAlign = false;
        rider->maxLandingAngleDifference = maxLandingAngle;
        rider->rotationThisAir = spin;
        ScopedLogCapture log;
        Touchdown out;
        while (rider->state == State::Airborne && out.ticks < 100) {
            Step(input);
            ++out.ticks;
        }
        out.state = rider->state;
        out.events = events.lines;
        out.tooSteepLogged = log.sink().Contains("Landing Angle to steep.");
        out.grabbedLogged = log.sink().Contains("Grabbed while landing.");
        for (const CaptureLogSink::Entry& e : log.entries())
            out.landedLogged |= e.text == "--- Landed After Rotation" && e.level == LogLevel::Error;
        return out;
    }

    PMC* rider = nullptr;
};

const std::vector<std::string> kLanded{"Land 0", "StateChange Airborne>Grounded"};
const std::vector<std::string> kCrashed{"StateChange Airborne>Crashed"};

TEST_F(Landing, BoardAcrossTheTravelBeyondTheLimitCrashes) {
    struct Case {
        float heading;
        bool hardcore;
        float maxLandingAngle;
        bool crashes;
    };
    for (const Case& c :
         {Case{29.99f, false, 30, false}, Case{30.01f, false, 30, true}, Case{-30.01f, false, 30, true},
          Case{29.99f, true, 30, false}, Case{30.01f, true, 30, true},
          // Hardcore ignores the tuned limit and always uses 30.
          Case{45, false, 60, false}, Case{45, true, 60, true}, Case{20, false, 10, true},
          Case{20, true, 10, false},
          // Tail first the board axis counts in the sense of travel: 170 off the nose is 10 off the tail.
          Case{170, false, 30, false}, Case{145, false, 30, true}}) {
        SCOPED_TRACE(testing::Message()
                     << c.heading << (c.hardcore ? " hardcore" : "") << " limit " << c.maxLandingAngle);
        const Touchdown t = FlyDown(c.heading, c.hardcore, c.maxLandingAngle);
        EXPECT_GE(t.ticks, 2) << "the flight must have had a tick in the air";
        EXPECT_EQ(t.state, c.crashes ? State::Crashed : State::Grounded);
        EXPECT_EQ(t.events, c.crashes ? kCrashed : kLanded);
        EXPECT_EQ(t.tooSteepLogged, c.crashes);
        EXPECT_EQ(t.landedLogged, !c.crashes);
        ExpectFinite(*rider);
    }
}

TEST_F(Landing, ReportsTheSpinRoundedToHalfTurnsHalvesToEven) {
    struct Case {
        float spin;
        int reported;
    };
    for (const Case& c : {Case{450, 360}, Case{270, 360}, Case{-630, 720}, Case{89, 0}, Case{90, 0},
                          Case{-90, 0}, Case{91, 180}, Case{-269, 180}, Case{540, 540}, Case{0, 0}}) {
        SCOPED_TRACE(c.spin);
        float height = -1.0f;
        int reported = -1;
        NewWorld();
        Plane();
        rider = RiderIn(State::Airborne, {0, 0.3f, 0}, kIdentityRotation, {0, -4, 3});
        rider->autoAlign = false;
        rider->rotationThisAir = c.spin;
        rider->takeOffHeight = 0.1f;
        rider->highestPointThisAir = 1.6f;
        rider->OnLand.AddListener([&](int r, float h) {
            reported = r;
            height = h;
        });
        Steps(3);
        ASSERT_EQ(rider->state, State::Grounded);
        EXPECT_EQ(reported, c.reported);
        EXPECT_NEAR(height, 1.5f, 1e-6f);
        EXPECT_EQ(rider->rotationThisAir, 0.0f);
    }
}

TEST_F(Landing, GrabHeldAtTouchdownEndsSilentlyOrCrashesInHardcore) {
    for (bool hardcore : {false, true}) {
        SCOPED_TRACE(hardcore ? "hardcore" : "normal");
        const Touchdown t = FlyDown(0, hardcore, 30, 1.5f, {.held = {"Trick Up"}});
        ASSERT_EQ(t.events.front(), "AirTrick") << "the grab must have started in the air";
        EXPECT_EQ(std::count(t.events.begin(), t.events.end(), "AirTrickRelease"), 0);
        EXPECT_FALSE(rider->inAirTrick);
        EXPECT_EQ(rider->CurrentAerial(), nullptr);
        ASSERT_NE(rider->LastAerial(), nullptr) << "kept for the landing display";
        EXPECT_EQ(rider->LastAerial()->name, "Nosegrab");
        if (hardcore) {
            EXPECT_EQ(t.state, State::Crashed);
            EXPECT_TRUE(t.grabbedLogged);
            EXPECT_EQ(t.events, (std::vector<std::string>{"AirTrick", "StateChange Airborne>Crashed"}));
            // The crash change ran the airborne exit once more, after the grab was already cleared.
            EXPECT_FALSE(rider->wasInTrickWhileLanding);
        } else {
            EXPECT_EQ(t.state, State::Grounded);
            EXPECT_EQ(t.events,
                      (std::vector<std::string>{"AirTrick", "Land 0", "StateChange Airborne>Grounded"}));
            EXPECT_TRUE(rider->wasInTrickWhileLanding);
            // The next takeoff forgets it.
            rider->transform().SetPosition({0, 5, 0});
            Step();
            ASSERT_EQ(rider->state, State::Airborne);
            EXPECT_EQ(rider->LastAerial(), nullptr);
        }
    }
}

// A touchdown in mid-tick does not end the tick: gravity (now by the grounded rule, nothing on level
// ground with a level board) and the flight's move, drag and damping still act on it.
TEST_F(Landing, TouchdownTickStillRunsTheFlightSteps) {
    Plane();
    PMC* r = RiderIn(State::Airborne, {0, 0.3f, 0}, kIdentityRotation, {1, -4, 3});
    r->autoAlign = false;
    Step();
    ASSERT_EQ(r->state, State::Airborne);
    const glm::vec3 v = r->velocity;
    const glm::vec3 p = r->transform().position();
    r->AutoRotate = true;
    Step();
    ASSERT_EQ(r->state, State::Grounded);
    EXPECT_FALSE(r->AutoRotate) << "cleared by the probes touching ground";
    const float drag = 1.0f - 0.05f * kDt;
    const float damp = 1.0f - 0.3f * kDt;
    ExpectNear(r->velocity, {v.x * drag * damp, v.y * drag, v.z * drag * damp}, 1e-5f);
    ExpectNear(r->transform().position(), p + v * kDt, 1e-5f);
}

class Spin : public RiderWorld {};

TEST_F(Spin, RateComesFromSteerPreloadAndGrab) {
    struct Case {
        float preload;
        bool grab;
        float degreesPerSecond;
    };
    for (const Case& c : {Case{0, false, 360}, Case{1, false, 360 * 1.3f}, Case{0.5f, false, 360 * 1.15f},
                          Case{0, true, 420}, Case{1, true, 420 * 1.3f}}) {
        SCOPED_TRACE(testing::Message() << "preload " << c.preload << (c.grab ? " grab" : ""));
        NewWorld();
        PMC* r = Spawn({0, 50, 0});
        Step();
        r->currentRotationPreload = c.preload;
        r->SetState(State::Airborne, "");
        r->autoAlign = false;
        r->rotationInit = true; // keep the first tick's spin (the first rotation step restores the start)
        FrameInput input{.axes = {{"Steer", 1.0f}}};
        if (c.grab) {
            r->inAirTrick = true;
            r->currentAerialTrick = r->lastArialTrick = &r->tricks->tricks[0];
            input.held = {"Trick Up"};
        }
        float expected = 0.0f;
        for (int i = 0; i < 20; ++i) {
            Step(input);
            expected += c.degreesPerSecond * SteerNow() * kDt;
        }
        EXPECT_NEAR(r->RotationThisAir(), expected, 1e-3f);
        EXPECT_GT(expected, 30.0f);
        // The spin turns the rider about its own up; the rotation step applied all of it.
        const glm::vec3 f = r->transform().forward();
        EXPECT_NEAR(SignedAngle(kForward, f, kUp), expected, 1e-2f);
        EXPECT_NEAR(r->RotationPreload(), c.preload, 0.0f) << "takeoff does not clear the preload";
    }
}

TEST_F(Spin, GroundSteeringBuildsAPositivePreloadThatDropsBelowHalfSteer) {
    // (Half steer counts as hard steering.)
    for (float direction : {1.0f, -1.0f, 0.5f}) {
        SCOPED_TRACE(direction);
        NewWorld();
        Plane();
        PMC* r = RiderIn(State::Grounded, {0, 0, 0});
        float expected = 0.0f;
        for (int i = 0; i < 80; ++i) {
            Step({.axes = {{"Steer", direction}}});
            const float steer = std::abs(SteerNow());
            expected = steer >= 0.5f ? std::min(expected + steer * kDt / 0.5f, 1.0f) : 0.0f;
            ASSERT_NEAR(r->RotationPreload(), expected, 1e-5f) << "tick " << i;
        }
        EXPECT_EQ(r->RotationPreload(), 1.0f);
        // Letting go: the smoothed steer falls under a half and the preload is gone at once.
        while (std::abs(SteerNow()) >= 0.5f) {
            Step();
            EXPECT_EQ(r->RotationPreload(), std::abs(SteerNow()) >= 0.5f ? 1.0f : 0.0f);
        }
        EXPECT_EQ(r->RotationPreload(), 0.0f);
    }
}

class RiderAir : public RiderWorld {};

// Pitch of the nose below the horizon, degrees (negative: nose up).
float NoseDown(const PMC& r) { return std::asin(Clamp(-r.transform().forward().y, -1.0f, 1.0f)) * kRad2Deg; }

TEST_F(RiderAir, UnsteeredBoardTurnsNoseDownOrUpUnlessSomethingSuspendsIt) {
    struct Case {
        const char* name;
        float pitch;     // start, nose down
        float afterTick; // after one tick
        float settled;   // after 40 ticks
    };
    const float step = 180.0f * kDt;
    for (const Case& c :
         {Case{"level", 0, step, 90}, Case{"nose down", 30, 30 + step, 90},
          Case{"nose up", -10, -10 - step, -90}, Case{"steering", 0, 0, 0}, Case{"grab", 0, 0, 0},
          Case{"hardcore", 0, 0, 0}, Case{"autoAlign off", 0, 0, 0}, Case{"AutoRotate", 20, 0, 0}}) {
        SCOPED_TRACE(c.name);
        NewWorld();
        const std::string name = c.name;
        if (name == "hardcore") engine().settings().SetInt("Hardcore", 1);
        PMC* r = RiderIn(State::Airborne, {0, 50, 0}, Euler(c.pitch, 0, 0));
        r->rotationInit = true;
        FrameInput input;
        if (name == "steering") input.axes = {{"Steer", 0.5f}};
        if (name == "grab") {
            input.held = {"Trick Up"};
            r->inAirTrick = true;
            r->currentAerialTrick = &r->tricks->tricks[0];
        }
        if (name == "autoAlign off") r->autoAlign = false;
        if (name == "AutoRotate") r->AutoRotate = true;
        Step(input);
        EXPECT_NEAR(NoseDown(*r), c.afterTick, 1e-3f);
        Steps(39, input);
        EXPECT_NEAR(NoseDown(*r), c.settled, 1e-2f);
        if (name == "AutoRotate") {
            EXPECT_NEAR(QuatAngle(r->transform().rotation(), kIdentityRotation), 0.0f, 1e-3f);
        }
    }
}

TEST_F(RiderAir, LandingScanLeansTheBoardToTheGroundBelow) {
    struct Case {
        const char* name;
        bool scan;
        float height; // above the bank under the rider
        bool leans;
    };
    for (const Case& c : {Case{"scanning", true, 2.5f, true}, Case{"ground out of reach", true, 3.5f, false},
                          Case{"not scanning", false, 2.5f, false}}) {
        SCOPED_TRACE(c.name);
        NewWorld();
        Bank(20);
        PMC* r = RiderIn(State::Airborne, {0, c.height, 0});
        r->autoAlign = false;
        r->rotationInit = true;
        r->doExpectedLandingAlignment = c.scan;
        const glm::vec3 normal(-std::sin(20 * kDeg2Rad), std::cos(20 * kDeg2Rad), 0);
        for (int tick = 1; tick <= 5; ++tick) {
            Step();
            EXPECT_EQ(r->landingSpotted, c.leans);
            // At most 30 degrees per second towards the scanned ground's normal.
            EXPECT_NEAR(Angle(r->transform().up(), kUp),
                        c.leans ? 30.0f * kDt * static_cast<float>(tick) : 0.0f, 1e-3f);
            EXPECT_NEAR(Angle(r->transform().up(), normal),
                        c.leans ? 20.0f - 30.0f * kDt * static_cast<float>(tick) : 20.0f, 1e-3f);
        }
    }
}

TEST_F(RiderAir, FrozenRiderHangsButStillTakesTricksAndGrinds) {
    Rail({-5, 10, 0}, {5, 10, 0});
    PMC* r = RiderIn(State::Airborne, {0, 10, 0}, kIdentityRotation, {1, 0.5f, 0});
    r->frozen = true;
    const glm::vec3 p = r->transform().position();
    const glm::quat q = r->transform().rotation();
    Steps(6, {.held = {"Trick Up"}, .axes = {{"Steer", 1.0f}}});
    EXPECT_EQ(r->transform().position(), p);
    EXPECT_EQ(r->transform().rotation(), q);
    EXPECT_EQ(r->velocity, glm::vec3(1, 0.5f, 0));
    EXPECT_EQ(r->RotationThisAir(), 0.0f);
    EXPECT_EQ(events.lines, std::vector<std::string>{"AirTrick"});
    Steps(6, {.held = {"Trick Up", "Grind"}});
    EXPECT_EQ(r->state, State::Grinding);
}

TEST_F(RiderAir, UnskatableGeometryCrashesOnlyAnAirborneRider) {
    for (State state : {State::Airborne, State::Grounded}) {
        SCOPED_TRACE(Name(state));
        NewWorld();
        Plane();
        // Inside the rider's crash box (0.15 to 1.05 above it), clear of the axle probes.
        Box("Wall", "Unskatable", {0, 0.6f, 0}, {0.2f, 0.2f, 0.2f});
        ScopedLogCapture log;
        PMC* r = RiderIn(state, {0, state == State::Airborne ? 0.5f : 0.0f, 0});
        Steps(2);
        const bool crashes = state == State::Airborne;
        EXPECT_EQ(r->state == State::Crashed, crashes);
        EXPECT_EQ(log.sink().Contains("Hit unskatable ground."), crashes);
    }
}

} // namespace
} // namespace kt::ridertest
