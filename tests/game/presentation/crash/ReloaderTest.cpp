#include "CrashTestWorld.h"

#include "engine/scene/SceneManager.h"
#include "engine/services/Log.h"
#include "engine/tween/HashTween.h"
#include "engine/tween/Tweens.h"

#include <cmath>

namespace kt::crashtest {
namespace {

const glm::quat kYaw30 = glm::angleAxis(30.0f * kDeg2Rad, glm::vec3(0, 1, 0));
const glm::vec3 kStart{1, 0, -3};

// A rider placed at the start and a respawner that has seen its first frame.
class CrashReloader : public CrashWorld {
protected:
    void SetUpScene() {
        NewCrashWorld();
        rider = Spawn(kStart, kYaw30);
        reloader = MakeReloader(&rider->gameObject());
        Step();
        announced = 0;
    }
    void Crash() {
        rider->SetState(State::Crashed, "");
        crashedAt = rider->TimeSinceCrash();
    }
    // Presses `action` on one frame; true if that frame spawned a new rider.
    bool Press(const std::string& action) {
        const int before = announced;
        Step({.pressedAndReleased = {action}});
        return announced > before;
    }

    PMC* rider = nullptr;
    Reloader* reloader = nullptr;
    float crashedAt = 0.0f;
};

// "Pump" respawns only a crashed rider, and only once it has been crashed for more than 0.3 s: the
// first press after that respawns, the presses before do nothing.
TEST_F(CrashReloader, PumpRespawnsOnlyOnceTheCrashHasLastedLongEnough) {
    SetUpScene();
    EXPECT_FALSE(Press("Pump")); // riding
    Crash();
    struct Case {
        int stepsBefore; // plain steps before the press
        bool respawns;
    };
    // The press frame's own fixed step counts too: presses at 0.1 s and 0.28 s, then 0.32 s.
    for (const Case& c : {Case{4, false}, Case{8, false}, Case{1, true}}) {
        Steps(c.stepsBefore);
        SCOPED_TRACE(testing::Message() << "crashed for " << rider->TimeSinceCrash() + kDt << " s");
        EXPECT_EQ(Press("Pump"), c.respawns);
    }
    EXPECT_EQ(announced, 1);
}

// "Reset" respawns at any time unless the tutorial overlay is showing; with the overlay up, the pump
// after a crash still respawns.
TEST_F(CrashReloader, ResetIsIgnoredWhileTheTutorialShowsButPumpAfterACrashIsNot) {
    enum class Overlay { None, Active, Hidden };
    struct Case {
        Overlay overlay;
        const char* action;
        bool crashed;
        bool respawns;
    };
    for (const Case& c :
         {Case{Overlay::None, "Reset", false, true}, Case{Overlay::Hidden, "Reset", false, true},
          Case{Overlay::Active, "Reset", false, false}, Case{Overlay::Active, "Reset", true, false},
          Case{Overlay::Active, "Pump", true, true}}) {
        SCOPED_TRACE(testing::Message() << "overlay " << static_cast<int>(c.overlay) << " " << c.action
                                        << (c.crashed ? " after a crash" : ""));
        SetUpScene();
        if (c.overlay != Overlay::None) {
            GameObject* overlay = GameObject::Create("Tutorial");
            overlay->SetActive(c.overlay == Overlay::Active);
            reloader->tutorial = Ref<GameObject>(overlay);
        }
        if (c.crashed) {
            Crash();
            Steps(20);
        }
        EXPECT_EQ(Press(c.action), c.respawns);
    }
}

// A respawn stops the fluent tweens where they are (not the interface's hashtable tweens), spawns
// the template at the pose the first rider started from, wherever the current one has got to, and
// announces it: it becomes the latest rider and this respawner's player, and the old rider is gone
// at the end of the frame. The next respawn replaces the new rider in turn.
TEST_F(CrashReloader, RespawnReplacesTheRiderAtTheStartAndStopsTheTweens) {
    SetUpScene();
    GameObject* camera = GameObject::Create("Camera");
    GameObject* page = GameObject::Create("Page");
    const Tween bounce = Tweens::MoveRelative(camera->transform(), {0, 1, 0}, 2.0f);
    HashTween::MoveTo(*page, {0, 5, 0}, {.time = 2.0f});
    Steps(5);
    const glm::vec3 stopped = camera->transform().position();
    rider->transform().SetPosition({6, 0, 8});
    const Ref<PMC> old(rider);

    Step({.pressedAndReleased = {"Reset"}});
    EXPECT_EQ(announced, 1);
    PMC* fresh = PMC::LatestInstance.Get();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old.Get());
    EXPECT_FALSE(old.IsAlive());
    EXPECT_EQ(reloader->player.Get(), fresh);
    EXPECT_EQ(reloader->currentPlayer.Get(), &fresh->gameObject());
    ExpectNear(fresh->transform().position(), kStart);
    EXPECT_GT(std::fabs(glm::dot(fresh->transform().rotation(), kYaw30)), 1.0f - 1e-6f);
    EXPECT_FALSE(bounce.IsPlaying());
    EXPECT_EQ(HashTween::Count(*page), 1);
    Steps(5);
    ExpectNear(camera->transform().position(), stopped);

    const Ref<PMC> second(fresh);
    Step({.pressedAndReleased = {"Reset"}});
    EXPECT_EQ(announced, 2);
    EXPECT_FALSE(second.IsAlive());
    ExpectNear(PMC::LatestInstance->transform().position(), kStart);
}

// "Back To Menu" loads the first scene of the build at the end of the frame.
TEST_F(CrashReloader, BackToMenuLoadsTheFirstScene) {
    SetUpScene();
    const Ref<Reloader> self(reloader);
    Step({.pressedAndReleased = {"Back To Menu"}});
    EXPECT_EQ(SceneManager::GetActiveSceneBuildIndex(), 0);
    EXPECT_FALSE(self.IsAlive());
}

// The respawner's missing pieces: a rider destroyed with no successor is not asked for its state; a
// respawner without a template logs the refusal and keeps the rider it has; one without a rider in
// the scene spawns at the pose set in its fields.
TEST_F(CrashReloader, MissingRiderOrTemplateIsSkipped) {
    SetUpScene();
    Destroy(&rider->gameObject());
    Step();
    EXPECT_FALSE(Press("Pump"));

    SetUpScene();
    reloader->playerPrefab = TemplateRef{};
    {
        ScopedLogCapture log;
        EXPECT_FALSE(Press("Reset"));
        EXPECT_EQ(log.entries().size(), 2u); // the reload line and the refusal
    }
    Step();
    EXPECT_EQ(reloader->currentPlayer.Get(), &rider->gameObject());

    NewCrashWorld();
    Reloader* lone = MakeReloader(nullptr);
    lone->spawnPostion = {0, 0, 7};
    Step();
    Step({.pressedAndReleased = {"Reset"}});
    EXPECT_EQ(announced, 1);
    ExpectNear(PMC::LatestInstance->transform().position(), {0, 0, 7});
}

} // namespace
} // namespace kt::crashtest
