// The pump trainer as shipped (content/templates/pump_trainer.json) over a rider held still: the
// rider's component is switched off, so the position, fall and axle curve set here are what the
// trainer reads each frame.
#include "game/tutorial/PumpTrainer.h"
#include "game/flow/SettingsPanel.h"
#include "game/tutorial/ReplayTutorialButton.h"
#include "game/tutorial/TrainerToggle.h"

#include "game/skater/RiderTestWorld.h"

#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/SettingsStore.h"

#include <string>
#include <vector>

namespace kt::ridertest {
namespace {

using PumpState = PumpTrainer::PumpState;

class PumpTrainerTest : public RiderWorld {
protected:
    void SetUp() override {
        NewWorld();
        rider = RiderIn(State::Grounded, {0, 0, 0.5f});
        rider->SetEnabled(false);
        tools = Instantiate(TemplateRef{"pump_trainer"});
        ASSERT_NE(tools, nullptr);
        object = tools->FindChild("Pump Trainer");
        ASSERT_NE(object, nullptr);
        object->SetActive(true);
        trainer = object->GetComponent<PumpTrainer>();
        ASSERT_NE(trainer, nullptr);
        Step();
    }
    void Put(float z, float curve = 0.0f) {
        rider->transform().SetPosition({0, 0, z});
        rider->perAxleGroundNormalDif = curve;
    }
    // The names of the prompts and markers shown.
    std::vector<std::string> Shown() const {
        std::vector<std::string> names;
        for (const char* path :
             {"Prompts/Press Prompt", "Prompts/Release Prompt", "Markers/Press Mid", "Markers/Press Left",
              "Markers/Press Right", "Markers/Release Left", "Markers/Release Right"}) {
            const GameObject* o = object->FindChild(path);
            if (o && o->activeSelf()) names.emplace_back(path);
        }
        return names;
    }

    PMC* rider = nullptr;
    GameObject* tools = nullptr;
    GameObject* object = nullptr;
    PumpTrainer* trainer = nullptr;
};

// Through one cycle: the middle prompts the press in slow motion with the rider stepped per frame;
// a held pump confirms it; the curve prompts the release; letting go confirms it.
TEST_F(PumpTrainerTest, CycleSlowsEachPromptAndGivesBackNormalSpeed) {
    struct Case {
        const char* name;
        float z, curve;
        FrameInput input;
        PumpState state;
        bool slow;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"middle", 0.5f, 0, {}, PumpState::ShouldPress, true, {"Prompts/Press Prompt", "Markers/Press Mid"}},
        {"still waiting",
         1.5f,
         0,
         {},
         PumpState::ShouldPress,
         true,
         {"Prompts/Press Prompt", "Markers/Press Mid"}},
        {"pump held", 1.5f, 0, {.held = {"Pump"}}, PumpState::HasPressed, false, {}},
        {"curve of 10 is not yet", 4.5f, 10.0f, {.held = {"Pump"}}, PumpState::HasPressed, false, {}},
        {"curve past 10",
         4.5f,
         10.5f,
         {.held = {"Pump"}},
         PumpState::ShouldRelease,
         true,
         {"Prompts/Release Prompt", "Markers/Release Right"}},
        {"let go", 4.6f, 11.0f, {}, PumpState::HasReleased, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put(c.z, c.curve);
        Step(c.input);
        EXPECT_EQ(trainer->currentState, c.state);
        EXPECT_FLOAT_EQ(static_cast<float>(Time::timeScale()), c.slow ? 0.1f : 1.0f);
        EXPECT_EQ(rider->runInFixedUpdate, !c.slow);
        EXPECT_EQ(Shown(), c.shown);
    }
}

// The side markers need the rider strictly beyond 4 m from the middle; z = 0 releases on the right.
TEST_F(PumpTrainerTest, MarkerFollowsTheRidersSide) {
    struct Case {
        PumpState state;
        float z;
        const char* marker;
    };
    for (const Case& c : {Case{PumpState::ShouldPress, 4.0f, "Markers/Press Mid"},
                          Case{PumpState::ShouldPress, -4.0f, "Markers/Press Mid"},
                          Case{PumpState::ShouldPress, 4.01f, "Markers/Press Right"},
                          Case{PumpState::ShouldPress, -4.01f, "Markers/Press Left"},
                          Case{PumpState::ShouldRelease, 0.0f, "Markers/Release Right"},
                          Case{PumpState::ShouldRelease, -0.01f, "Markers/Release Left"}}) {
        SCOPED_TRACE(c.z);
        Put(c.z);
        trainer->SetState(c.state);
        const std::vector<std::string> shown = Shown();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1], c.marker); // after its prompt
    }
}

// While a prompt shows, game time runs at a tenth: a delayed call of 0.5 s waits 5 s of frames, and
// the rider, stepped per frame, moves a tenth as far.
TEST_F(PumpTrainerTest, PromptSlowsTheGamesTimers) {
    Put(0.5f);
    Step();
    ASSERT_EQ(trainer->currentState, PumpState::ShouldPress);
    const double before = Time::time();
    Steps(49);
    EXPECT_NEAR(Time::time() - before, 0.098, 1e-6);
    Steps(1);
    EXPECT_NEAR(Time::time() - before, 0.1, 1e-6);
    EXPECT_NEAR(Time::deltaTime(), 0.002, 1e-9);
}

// Hiding the trainer in the middle of a prompt gives back normal speed and fixed steps at once, and
// does so without a rider too (which it then leaves alone).
TEST_F(PumpTrainerTest, HidingMidPromptRestoresNormalSpeed) {
    for (bool riderGone : {false, true}) {
        SCOPED_TRACE(riderGone);
        object->SetActive(true);
        Put(0.5f);
        trainer->SetState(PumpState::ShouldPress);
        ASSERT_FLOAT_EQ(static_cast<float>(Time::timeScale()), 0.1f);
        if (riderGone) trainer->player = Ref<PMC>();
        object->SetActive(false);
        EXPECT_EQ(Time::timeScale(), 1.0);
        EXPECT_EQ(rider->runInFixedUpdate, !riderGone);
    }
}

// The settings page over a slowed prompt pauses the game and gives back the trainer's scale on close;
// a pump pressed under the page does not count; the trainer hidden under it leaves normal speed.
TEST_F(PumpTrainerTest, SettingsPageOverAPromptGivesBackTheTrainersScale) {
    GameObject* page = GameObject::Create("Page");
    page->SetActive(false);
    SettingsPanel* panel = GameObject::Create("Settings")->AddComponent<SettingsPanel>();
    panel->page = Ref<GameObject>(page);
    struct Case {
        const char* name;
        bool pumpUnderPage, hideUnderPage;
        double scaleAfter;
    };
    for (const Case& c :
         {Case{"open and close", false, false, 0.1f}, Case{"pump under the page", true, false, 0.1f},
          Case{"trainer hidden under the page", false, true, 1.0}}) {
        SCOPED_TRACE(c.name);
        object->SetActive(true);
        Put(0.5f);
        trainer->SetState(PumpState::ShouldPress);
        panel->Open();
        EXPECT_EQ(Time::timeScale(), 0.0);
        if (c.pumpUnderPage) Step({.held = {"Pump"}});
        if (c.hideUnderPage) object->SetActive(false);
        Step();
        EXPECT_EQ(Time::timeScale(), 0.0) << "the page keeps the game paused";
        panel->Close();
        EXPECT_FLOAT_EQ(static_cast<float>(Time::timeScale()), static_cast<float>(c.scaleAfter));
        if (!c.hideUnderPage) {
            EXPECT_EQ(trainer->currentState, PumpState::ShouldPress);
        }
        Step();
    }
}

// T shows the hidden trainer and hides it again; a hold is one press.
TEST_F(PumpTrainerTest, TFlipsTheTrainer) {
    object->SetActive(false);
    TrainerToggle* toggle = tools->GetComponent<TrainerToggle>();
    ASSERT_NE(toggle, nullptr);
    for (bool shown : {true, false, true}) {
        engine().Service<InputSystem>().InjectKey(Key::T, true);
        Step();
        Step();
        EXPECT_EQ(object->activeSelf(), shown);
        engine().Service<InputSystem>().InjectKey(Key::T, false);
        Step();
    }
}

TEST_F(PumpTrainerTest, ReplayStoresTheOverrideAndLoadsTheTutorial) {
    engine().settings().SetInt("TutOverride", 0);
    ReplayTutorialButton* replay = GameObject::Create("Replay")->AddComponent<ReplayTutorialButton>();
    replay->Execute();
    EXPECT_EQ(engine().settings().GetInt("TutOverride", 0), 1);
    Step();
    EXPECT_EQ(SceneManager::GetActiveSceneBuildIndex(), 1);
}

} // namespace
} // namespace kt::ridertest
