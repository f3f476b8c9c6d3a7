// The rider's state machine: the drop-in from the deck, refused changes and their log lines, crash
// requests and the level-failed page they schedule, the hardcore switch, and which clock and which
// hook drive the rider.
#include "CountingAdverts.h"
#include "RiderTestWorld.h"

#include "engine/core/Time.h"
#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"
#include "game/flow/CheckLC.h"

namespace kt::ridertest {
namespace {

// Drives a rider spawned from the template through its state changes and checks both the outcome
// and the order of events and log lines. Tests either feed scripted input through Step, so the
// rider's own tick makes the change, or call SetState directly and look at the result at once.
// RiderIn spends the first tick and clears the recorder, so what is recorded afterwards belongs to
// the test. Table tests call NewWorld for each case, which destroys the previous engine, so a
// rider pointer must not be kept from one case to the next.
class DropIn : public RiderWorld {};
class RiderState : public RiderWorld {};

TEST_F(DropIn, FirstTickIgnoresThePressAndTheSecondTakesOffWithAPumpHeld) {
    PMC* rider = Spawn({0, 3, 0});
    ScopedLogCapture log;
    // Starts at a value the rider is not expected to have, so the comparison further down fails if
    // the listener never ran.
    glm::vec3 velocityAtPumpUp{-1.0f};
    rider->OnPumpUp.AddListener([&](float) { velocityAtPumpUp = rider->velocity; });

    Step({.pressedAndReleased = {"Drop In"}});
    EXPECT_EQ(rider->state, State::PreDrop);
    EXPECT_TRUE(rider->firstFrameSkipped);
    EXPECT_TRUE(events.lines.empty());

    Step({.pressedAndReleased = {"Drop In"}});
    ASSERT_EQ(rider->state, State::Airborne);
    EXPECT_EQ(events.lines,
              (std::vector<std::string>{"PumpDown", "TakeOff", "StateChange PreDrop>Airborne"}));
    // Exactly the boost of 2 downwards from rest: the tick that takes off adds no gravity yet.
    EXPECT_EQ(rider->velocity, glm::vec3(0.0f, -2.0f, 0.0f));
    EXPECT_TRUE(rider->inPump);
    EXPECT_TRUE(log.sink().Contains("---- Airborne State"));

    // "Pump" is not held: the first airborne tick releases the drop-in's pump unloaded, changing nothing.
    events.Clear();
    Step();
    EXPECT_EQ(events.lines, (std::vector<std::string>{"PumpUp 0"}));
    EXPECT_EQ(velocityAtPumpUp, glm::vec3(0.0f, -2.0f, 0.0f));
    EXPECT_TRUE(rider->pumpLock);
    EXPECT_FALSE(rider->inPump);
}

TEST_F(DropIn, BoostPushesStraightDownCappedAtPumpMaxSpeed) {
    struct Case {
        glm::vec3 before;
        glm::vec3 after;
    };
    // The boost turns (0, 0, 11.9) into (0, -2, 11.9), whose length is about 12.067. Scaling the
    // whole vector by 12 / 12.067, about 0.9945, gives roughly (0, -1.989, 11.834): the direction
    // is kept and only the length is cut.
    const float capped = 12.0f / std::sqrt(4.0f + 11.9f * 11.9f);
    // The second case shows that the boost is added to the velocity rather than replacing it: 3
    // upwards becomes 1 upwards.
    for (const Case& c : {Case{{0, 0, 0}, {0, -2, 0}}, Case{{0, 3, 0}, {0, 1, 0}},
                          Case{{0, 0, 11.9f}, glm::vec3(0, -2, 11.9f) * capped}}) {
        SCOPED_TRACE(testing::Message() << "before " << c.before.y << ", " << c.before.z);
        NewWorld();
        PMC* rider = Spawn({0, 3, 0});
        // Uses up the skipped first tick, so that the velocity set next is what the press acts on.
        Step();
        rider->velocity = c.before;
        Step({.pressedAndReleased = {"Drop In"}});
        ASSERT_EQ(rider->state, State::Airborne);
        ExpectNear(rider->velocity, c.after, 1e-5f);
        EXPECT_LE(glm::length(rider->velocity), 12.0f + 1e-5f);
    }
}

TEST_F(RiderState, RefusedChangesLogTheirReasonAndChangeNothing) {
    struct Case {
        State from;
        State to;
        const char* line;
    };
    // Crashed to Crashed expects the crash line and not the same-state line, so the crash check
    // has to come before the same-state check.
    for (const Case& c :
         {Case{State::Airborne, State::Airborne, "Current state is the same as to switch to."},
          Case{State::Grounded, State::Grounded, "Current state is the same as to switch to."},
          Case{State::Crashed, State::Grounded, "Player is crashed and will remain so. :)"},
          Case{State::Crashed, State::Airborne, "Player is crashed and will remain so. :)"},
          Case{State::Crashed, State::Crashed, "Player is crashed and will remain so. :)"}}) {
        SCOPED_TRACE(testing::Message() << Name(c.from) << " > " << Name(c.to));
        NewWorld();
        PMC* rider = RiderIn(c.from, {0, 5, 0});
        // Capturing begins after RiderIn, because the setup makes an accepted change of its own
        // that must not be counted.
        ScopedLogCapture log;
        const int takeoffsBefore = events.Count("TakeOff");
        rider->SetState(c.to, "because");
        EXPECT_EQ(rider->state, c.from);
        EXPECT_EQ(log.sink().Count(c.line), 1);
        EXPECT_FALSE(log.sink().Contains("because"));
        EXPECT_EQ(events.Count("TakeOff"), takeoffsBefore);
        EXPECT_TRUE(events.lines.empty());
    }
}

TEST_F(RiderState, AcceptedChangeLogsItsReasonAfterTheStateChange) {
    PMC* rider = RiderIn(State::Airborne, {0, 5, 0});
    ScopedLogCapture log;
    size_t linesAtChange = 0;
    // Notes how long the log is at the moment the event is raised. Exactly one more entry at the
    // end proves that the reason is written after the listeners have run.
    rider->OnStateChange.AddListener([&](State, State) { linesAtChange = log.entries().size(); });
    rider->SetState(State::Crashed, "Hit crash object.");
    ASSERT_EQ(rider->state, State::Crashed);
    ASSERT_EQ(log.entries().size(), linesAtChange + 1);
    EXPECT_EQ(log.entries().back().text, "Hit crash object.");
    // The level-failed notice comes first, before any check, even in a scene without a level counter.
    EXPECT_EQ(log.entries().front().text, "---- Show LF");
}

TEST_F(RiderState, EveryCrashRequestSchedulesTheLevelFailedPage) {
    // The counter carries the delayed Call_LF, so it has to be in the scene before the first crash
    // request.
    CheckLC* counter = GameObject::Create("Level")->AddComponent<CheckLC>();
    test::CountingAdverts adverts; // each level-failed page asks for one
    PMC* rider = RiderIn(State::Airborne, {0, 5, 0});
    ScopedLogCapture log;

    rider->SetState(State::Crashed, "Hit crash object.");
    EXPECT_TRUE(counter->IsInvoking("Call_LF"));
    Steps(30); // 0.6 s
    // Refused (already crashed), yet scheduled again; a refused non-crash request schedules nothing.
    rider->SetState(State::Crashed, "Hit crash object.");
    rider->SetState(State::Grounded, "");
    // Two refusals and two notices, but not from the same calls: the accepted crash gives only a
    // notice, the repeated crash gives both, and the grounded request gives only a refusal.
    EXPECT_EQ(log.sink().Count("Player is crashed and will remain so. :)"), 2);
    EXPECT_EQ(log.sink().Count("---- Show LF"), 2);
    EXPECT_EQ(events.lines, (std::vector<std::string>{"StateChange Airborne>Crashed"}));

    Steps(29); // 1.18 s after the first request
    EXPECT_EQ(adverts.interstitials, 0);
    // The 60th step since the first request, 60 * 0.02 = 1.2 s, brings its page.
    Step();
    EXPECT_EQ(adverts.interstitials, 1);
    // The second request came at 0.6 s and keeps its own 1.2 s delay, so its page follows at 1.8
    // s. The repeat neither replaces nor postpones the first one.
    Steps(30);
    EXPECT_EQ(adverts.interstitials, 2);
    EXPECT_FALSE(counter->IsInvoking("Call_LF"));
}

TEST_F(RiderState, CrashedRiderOnlyCountsItsTime) {
    Plane();
    PMC* rider = RiderIn(State::Grounded, {0, 0, 0}, kIdentityRotation, {0, 0, 4});
    Step();
    rider->SetState(State::Crashed, "");
    // Both values are read after the crash, so the test covers what later ticks do and not what
    // the crash itself does to the motion.
    const glm::vec3 position = rider->transform().position();
    const glm::vec3 velocity = rider->velocity;
    Steps(10, {.held = {"Pump", "Grind", "Trick Up"}, .axes = {{"Steer", 1.0f}}});
    EXPECT_NEAR(rider->TimeSinceCrash(), 10 * kDt, 1e-5f);
    EXPECT_EQ(rider->transform().position(), position);
    EXPECT_EQ(rider->velocity, velocity);
    EXPECT_FALSE(rider->inPump);
    EXPECT_EQ(events.lines, (std::vector<std::string>{"StateChange Grounded>Crashed"}));
}

TEST_F(RiderState, HardcoreIsReadWhenTheRiderIsEnabled) {
    PMC* first = Spawn({0, 5, 0});
    EXPECT_FALSE(first->HARDCORE);
    engine().settings().SetInt("Hardcore", 1);
    Step();
    EXPECT_FALSE(first->HARDCORE) << "takes effect only for the next rider";
    PMC* second = Spawn({5, 5, 0});
    EXPECT_TRUE(second->HARDCORE);
    EXPECT_EQ(PMC::LatestInstance.Get(), second);
    engine().settings().SetInt("Hardcore", 0);
    Step();
    // Switching the object off and on runs the enabling code again, this time with the setting at
    // 0. The flag stays set, so enabling can raise it but does not lower it.
    second->gameObject().SetActive(false);
    second->gameObject().SetActive(true);
    EXPECT_TRUE(second->HARDCORE) << "never cleared by the rider";
}

TEST_F(RiderState, EnablingAnnouncesTheNewRider) {
    std::vector<PMC*> announced;
    // Owned by an object of this world, so the shared event drops the listener with the world.
    PMC::OnNewController().AddListener(GameObject::Create("Listener"),
                                       [&](PMC* r) { announced.push_back(r); });
    // The listener has to be in place before this call, since the announcement is made during the
    // spawn and no step follows.
    PMC* rider = Spawn({0, 5, 0});
    EXPECT_EQ(announced, std::vector<PMC*>{rider});
    EXPECT_EQ(PMC::LatestInstance.Get(), rider);
}

TEST_F(RiderState, RumblesOnTakeoffLandingAndCrashWhenEnabled) {
    struct Case {
        const char* name;
        State from;
        State to;
        float level;
    };
    for (bool enabled : {true, false}) {
        for (const Case& c : {Case{"takeoff", State::Grounded, State::Airborne, 0.25f},
                              Case{"landing", State::Airborne, State::Grounded, 0.25f},
                              Case{"crash", State::Grounded, State::Crashed, 1.0f}}) {
            SCOPED_TRACE(testing::Message() << c.name << (enabled ? "" : ", not enabled"));
            NewWorld();
            PMC* r = RiderIn(c.from, {0, 5, 0});
            r->enableControllerVibration = enabled;
            Player& player = Input::GetPlayer("Default");
            // RiderIn has already made one state change with the template's own vibration setting.
            // Still motors here mean that the level read below comes from the change under test.
            ASSERT_EQ(player.GetVibration(0), 0.0f);
            r->SetState(c.to, "");
            ASSERT_EQ(r->state, c.to);
            // Read without a step in between: SetState itself sets the motors, and both get the
            // same level.
            EXPECT_EQ(player.GetVibration(0), enabled ? c.level : 0.0f);
            EXPECT_EQ(player.GetVibration(1), enabled ? c.level : 0.0f);
        }
    }
}

// With the fixed step off the rider runs once per rendered frame on the frame's scaled time, while
// its pump and grind clocks count real time in either mode.
TEST_F(RiderState, ClocksRunOnRealTimeInEitherDrivingMode) {
    struct Case {
        bool fixed;
        int frames;         // frames of 0.02 s real time at time scale 0.5
        int ticks;          // rider ticks they give
        float tickSeconds;  // scaled time of one tick
        float clockSeconds; // real time of one tick
    };
    // Eight frames of 0.02 s at half speed give 0.08 s of scaled time. That is 4 fixed steps of
    // 0.02 s, each spanning 0.04 s of real time, or 8 frame ticks of 0.01 s, each spanning 0.02 s.
    for (const Case& c : {Case{true, 8, 4, 0.02f, 0.04f}, Case{false, 8, 8, 0.01f, 0.02f}}) {
        SCOPED_TRACE(c.fixed ? "per fixed step" : "per frame");
        NewWorld();
        PMC* rider = RiderIn(State::Airborne, {0, 50, 0});
        rider->runInFixedUpdate = c.fixed;
        rider->autoAlign = false;
        // Slowed only after RiderIn, whose single setup step must contain a whole fixed step to
        // get the rider past its first tick.
        Time::SetTimeScale(0.5);
        int ticks = 0;
        // Set high enough that the countdown, 0.16 s in either mode, stays well above zero.
        rider->grindCDClock = 1.0f;
        const float clockBefore = rider->grindCDClock;
        const float vyBefore = rider->velocity.y;
        for (int i = 0; i < c.frames; ++i) {
            const float y = rider->velocity.y;
            Step();
            // Gravity changes the vertical speed on every airborne tick, so a frame that leaves it
            // unchanged had no rider tick. In fixed mode that is half of the frames.
            if (rider->velocity.y != y) ++ticks;
        }
        EXPECT_EQ(ticks, c.ticks);
        // Airborne gravity 5.5 over the ticks' scaled time (drag does not touch y).
        const float airDrag = 1.0f - 0.05f * c.tickSeconds;
        float vy = vyBefore;
        for (int i = 0; i < c.ticks; ++i)
            vy = (vy - 5.5f * c.tickSeconds) * airDrag;
        EXPECT_NEAR(rider->velocity.y, vy, 1e-4f);
        // 4 * 0.04 and 8 * 0.02 are both 0.16 s, the full real time of the eight frames. A clock
        // on scaled time would lose only 0.08 s.
        EXPECT_NEAR(clockBefore - rider->grindCDClock, c.ticks * c.clockSeconds, 1e-5f);
    }
}

} // namespace
} // namespace kt::ridertest
