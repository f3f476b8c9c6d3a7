// The touch tutorial as shipped (content/templates/tutorial_touch.json) over the touch canvas and a
// rider on a flat ground, one fixed step of 0.02 s per frame. Stages are entered directly where a case
// is about one stage's gate; the rider is placed by hand where the gate reads its position.
#include "game/tutorial/MobileTutorialManager.h"

#include "game/input/TouchCanvasManager.h"
#include "game/skater/RiderTestWorld.h"

#include "engine/platform/Platform.h"

namespace kt::ridertest {
namespace {

using Stage = MobileTutorialManager::TutorialStage;

class TouchTutorialTest : public RiderWorld {
protected:
    void SetUp() override { NewTouchWorld(); }

    // The canvas and the tutorial, in either order of creation (so either starts first).
    void NewTouchWorld(bool tutorialFirst = false) {
        NewWorld();
        engine().Service<Platform>().touchInput = true;
        Plane();
        if (tutorialFirst) MakeTutorial();
        canvasObject = Instantiate(TemplateRef{"touch_canvas"});
        ASSERT_NE(canvasObject, nullptr);
        canvas = canvasObject->GetComponent<TouchCanvasManager>();
        if (!tutorialFirst) MakeTutorial();
        tutorial->pumpButton = canvasObject->FindChild("Pump Button");
        tutorial->steerStick = canvasObject->FindChild("Steer Stick");
    }
    void MakeTutorial() {
        tutorialObject = Instantiate(TemplateRef{"tutorial_touch"});
        ASSERT_NE(tutorialObject, nullptr);
        tutorial = tutorialObject->GetComponent<MobileTutorialManager>();
        ASSERT_NE(tutorial, nullptr);
    }

    bool PumpShown() const { return Shown(canvasObject, "Pump Button"); }
    bool SteerShown() const { return Shown(canvasObject, "Steer Stick"); }
    static bool Shown(const GameObject* root, const char* child) {
        const GameObject* o = root->FindChild(child);
        return o && o->activeInHierarchy();
    }
    // Frames of 0.02 s until the stage changes; -1 if it does not within `limit` frames.
    int FramesToLeave(const FrameInput& input, int limit) {
        const Stage stage = tutorial->currentStage;
        for (int frame = 0; frame < limit; ++frame) {
            Step(input);
            if (tutorial->currentStage != stage) return frame;
        }
        return -1;
    }

    GameObject* canvasObject = nullptr;
    TouchCanvasManager* canvas = nullptr;
    GameObject* tutorialObject = nullptr;
    MobileTutorialManager* tutorial = nullptr;
};

// A press (or release) in the first second of its stage is ignored and must be repeated; the first
// one after the second counts. The stage's timer starts with its first frame, not with the tutorial.
TEST_F(TouchTutorialTest, PressAndReleaseCountOnlyAfterOneSecondInTheStage) {
    struct Case {
        Stage stage;
        FrameInput edge; // the frame of the press (a tap) or the release (after holding)
        FrameInput between;
        Stage next;
    };
    const FrameInput tap{.pressedAndReleased = {"Pump"}};
    for (const Case& c : {Case{Stage::HowToPump, tap, {}, Stage::BetweenPumpAndRelease},
                          Case{Stage::HowToRelease, {}, {.held = {"Pump"}}, Stage::Pumping}}) {
        SCOPED_TRACE(std::string(MobileTutorialManager::Name(c.stage)));
        NewTouchWorld();
        PMC* rider = RiderIn(State::Grounded, {0, 0.1f, 0});
        Steps(100); // the tutorial waits 2 s in Welcome first: no timer runs there
        tutorial->SetStage(c.stage);
        EXPECT_TRUE(rider->frozen);
        Steps(25, c.between);
        Step(c.edge); // 0.52 s in
        EXPECT_EQ(tutorial->currentStage, c.stage) << "an edge in the first second is ignored";
        Steps(25, c.between); // 1.02 s in
        EXPECT_EQ(tutorial->currentStage, c.stage) << "nothing repeats the ignored edge";
        Step(c.edge);
        EXPECT_EQ(tutorial->currentStage, c.next);
        EXPECT_FALSE(rider->frozen);
    }
}

// The trick clock runs only while an air trick is held and keeps what it has: two grabs of about
// 1.2 s each, with a pause between them, advance; the first alone does not.
TEST_F(TouchTutorialTest, TrickTimeAddsUpOverSeveralGrabs) {
    PMC* rider = RiderIn(State::Airborne, {0, 8, 0});
    tutorial->SetStage(Stage::Tricks);
    ASSERT_TRUE(rider->frozen);
    const glm::vec3 held = rider->transform().position();
    const FrameInput grab{.held = {"Trick Up"}};

    Steps(60, grab);
    EXPECT_NE(rider->CurrentAerial(), nullptr) << "a frozen rider still takes trick input";
    EXPECT_NEAR(tutorial->trickTimer, 1.1f, 0.1f) << "counted from the trick's start, not from the stick";
    Steps(10); // the trick ends a few frames after the stick lets go
    ASSERT_EQ(rider->CurrentAerial(), nullptr);
    const float firstTry = tutorial->trickTimer;
    Steps(50);
    EXPECT_EQ(tutorial->trickTimer, firstTry) << "no grab: the clock pauses and keeps its count";
    EXPECT_EQ(tutorial->currentStage, Stage::Tricks);

    const int frames = FramesToLeave(grab, 200);
    ASSERT_GE(frames, 0);
    EXPECT_NEAR(tutorial->trickTimer, 2.0f, 0.03f);
    EXPECT_EQ(tutorial->currentStage, Stage::BewtweenTricksAndSteering);
    EXPECT_FALSE(rider->frozen);
    ExpectNear(held, rider->transform().position(), 1e-5f); // the rider hung still through the stage
}

// The wait before steering needs both 6.5 s in the stage and the rider within 0.75 of the ramp's
// middle; being in the middle earlier does not count.
TEST_F(TouchTutorialTest, SteeringWaitsForTimeAndTheMiddle) {
    struct Case {
        float z;
        bool leaves;
    };
    for (const Case& c :
         {Case{0.0f, true}, Case{0.74f, true}, Case{-0.75f, true}, Case{0.8f, false}, Case{-3.0f, false}}) {
        SCOPED_TRACE(c.z);
        NewTouchWorld();
        PMC* rider = RiderIn(State::Grounded, {0, 0.1f, c.z});
        tutorial->SetStage(Stage::BewtweenTricksAndSteering);
        rider->frozen = true; // hold the rider in place (the stage itself lets it ride)
        const int frames = FramesToLeave({}, 400);
        if (c.leaves) {
            ASSERT_GE(frames, 0);
            EXPECT_GE(tutorial->waitForSteeringTimer, 6.5f);
            EXPECT_LT(tutorial->waitForSteeringTimer - 0.02f, 6.5f) << "left on the first frame past 6.5 s";
            EXPECT_EQ(tutorial->currentStage, Stage::Steering);
        } else {
            EXPECT_EQ(frames, -1);
        }
    }
}

// Steering counts the time the stick is off centre, over several pushes, and ends the tutorial.
TEST_F(TouchTutorialTest, SteeringForTwoSecondsEndsTheTutorialUnfrozen) {
    PMC* rider = RiderIn(State::Grounded, {0, 0.1f, 0});
    tutorial->SetStage(Stage::Steering);
    EXPECT_TRUE(rider->frozen);
    EXPECT_TRUE(SteerShown());
    EXPECT_FALSE(PumpShown());
    Steps(50, {.axes = {{"Steer", 0.8f}}});
    Steps(50);
    EXPECT_EQ(tutorial->currentStage, Stage::Steering);
    ASSERT_GE(FramesToLeave({.axes = {{"Steer", -0.8f}}}, 100), 0);
    EXPECT_EQ(tutorial->currentStage, Stage::Done);
    EXPECT_FALSE(rider->frozen);
    EXPECT_TRUE(PumpShown());
    EXPECT_FALSE(tutorialObject->activeSelf()) << "the tutorial hides itself when done";
}

// While the tutorial hides the pump button, nothing of the canvas shows it: not its start (whichever
// of the two starts first) and not a landing. Where the tutorial shows it, landings work as before.
TEST_F(TouchTutorialTest, ALandingNeverReshowsAButtonTheTutorialHid) {
    for (bool tutorialFirst : {false, true}) {
        SCOPED_TRACE(tutorialFirst ? "tutorial created first" : "canvas created first");
        NewTouchWorld(tutorialFirst);
        PMC* rider = Spawn({0, 0.1f, 0});
        Step();
        EXPECT_EQ(tutorial->currentStage, Stage::Welcome);
        EXPECT_FALSE(PumpShown()) << "hidden through Welcome, whoever started first";
        EXPECT_FALSE(SteerShown());
        EXPECT_TRUE(Shown(tutorialObject, "Welcome"));

        struct Step_ {
            Stage stage;
            bool shownAfterLanding;
        };
        for (const Step_& s : {Step_{Stage::Welcome, false}, Step_{Stage::DropIn, true},
                               Step_{Stage::Pumping, true}, Step_{Stage::Steering, false}}) {
            SCOPED_TRACE(std::string(MobileTutorialManager::Name(s.stage)));
            if (s.stage != Stage::Welcome) tutorial->SetStage(s.stage);
            rider->SetState(State::Airborne, "");
            EXPECT_FALSE(PumpShown());
            rider->SetState(State::Grounded, "");
            EXPECT_EQ(PumpShown(), s.shownAfterLanding);
        }
        tutorial->SetStage(Stage::Done);
        EXPECT_TRUE(PumpShown());
        rider->SetState(State::Airborne, "");
        rider->SetState(State::Grounded, "");
        EXPECT_TRUE(PumpShown()) << "after the tutorial the canvas has the button back";
    }
}

// Freezing and unfreezing act on the latest rider: one respawned after a freeze is frozen by the next
// teaching stage and let go by the stage after it, and the destroyed one is not touched.
TEST_F(TouchTutorialTest, FreezingFollowsTheLatestRider) {
    PMC* first = RiderIn(State::Grounded, {0, 0.1f, 0});
    tutorial->SetStage(Stage::HowToPump);
    EXPECT_TRUE(first->frozen);
    Destroy(&first->gameObject());
    PMC* second = RiderIn(State::Grounded, {0, 0.1f, -3});
    ASSERT_EQ(PMC::LatestInstance.Get(), second);
    EXPECT_FALSE(second->frozen);
    tutorial->SetStage(Stage::HowToRelease);
    EXPECT_TRUE(second->frozen);
    tutorial->SetStage(Stage::Pumping);
    EXPECT_FALSE(second->frozen);
}

} // namespace
} // namespace kt::ridertest
