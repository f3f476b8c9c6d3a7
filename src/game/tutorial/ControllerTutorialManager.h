// The controller tutorial: the tutorial scene's guide for a player with a pad or a keyboard.
//
// A stage machine over the tutorial's panels. It shows the welcome panel with the rider switched off,
// then asks for a drop-in, lets the pump trainer help with pumping, and holds the rider (`frozen`)
// while it teaches steering, an air trick and a grind, releasing it in between so the player can ride
// into the next lesson. Stages run in this order (not their declaration order):
//   Welcome -> DropIn -> AssistedPumping -> Steering -> BewtweenTricksAndSteering -> Tricks
//   -> BetweenTricksAndGrinding -> Grinding -> AfterGrinding -> Done
// Each stage entered writes a developer line "---- <Stage>" (in every build), and the frame work of a
// stage writes the lines listed in docs/tutorials.md on its way out.
//
// Completion is kept in the settings store: "TutKeyboard" = 1 on entering `Done`, and "TutController"
// = 1 as well when a pad is in use then, so a pad player who finished is not sent through it on every
// start. The skip test before the first frame hides the tutorial when the key of the device in use is
// set, unless "TutOverride" (set by the menu's replay button) forces one run; a run that starts clears
// "TutOverride".
//
// The rider is held through `PlayerMainController::LatestInstance`, so a rider that respawned during
// a lesson is held as well. `player` is the scene's rider: it is switched off during `Welcome` and on
// again on the first frame of `DropIn`, where it announces itself anew (scene components bind to a
// rider once, RiderBinding.h).
//
// The welcome panel's button calls `ToDropIn`; "Menu Apply" leaves `Welcome` where no control takes
// the press (a Submit that clicks the button is the interface's and never reaches "Menu Apply"). Either
// way `Welcome` is left once: a second call finds the tutorial past it and does nothing.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <cstdint>

namespace kt {

class AudioSource;
class GameObject;
class Player;
class PlayerMainController;

class ControllerTutorialManager : public Component {
public:
    enum class TutorialStage : int32_t {
        Welcome = 0,
        DropIn = 1,
        AssistedPumping = 2,
        Tricks = 3,
        BewtweenTricksAndSteering = 4,
        Steering = 5,
        BetweenTricksAndGrinding = 6,
        Grinding = 7,
        AfterGrinding = 8,
        Done = 9,
    };

    // Seconds a stage's condition must hold, and the heights (m, world y) and ramp offset (m, |z|) of
    // its gates.
    static constexpr float kAssistedPumpingSeconds = 30.0f;
    static constexpr float kRampMiddle = 0.75f;
    static constexpr float kSteerSeconds = 1.5f;
    static constexpr float kWaitBeforeTrickSeconds = 6.0f;
    static constexpr float kTrickHeight = 6.0f;
    static constexpr float kTrickSeconds = 1.5f;
    static constexpr float kWaitBeforeGrindSeconds = 6.0f;
    static constexpr float kGrindHeight = 3.0f;
    static constexpr float kWaitForDoneSeconds = 3.0f;
    static constexpr float kDoneLockSeconds = 1.5f;

    Ref<GameObject> StartGame;
    Ref<PlayerMainController> player;
    Ref<GameObject> dropInPrompt;
    Ref<GameObject> pumpTrainer;
    Ref<GameObject> welcome;
    Ref<GameObject> howToTrick;
    Ref<GameObject> howToSteer;
    Ref<GameObject> howToGrind;
    Ref<GameObject> done;
    Ref<AudioSource> confirmationSound;
    Ref<AudioSource> noticeSound;
    TutorialStage currentStage = TutorialStage::Welcome;
    Player* input = nullptr;

    // Stage timers, seconds; never reset.
    float trickTimer = 0.0f;
    float waitForSteeringTimer = 0.0f;
    float steerTimer = 0.0f;
    float assistedPumpingTimer = 0.0f;
    float waitForGrindingTimer = 0.0f;
    float waitForDoneTimer = 0.0f;
    float doneLockTimer = 0.0f;

    // Entry actions of `nextStage`, then it becomes the current stage.
    void SetStage(TutorialStage nextStage);
    // Leave the welcome panel (a control's or "Menu Apply"'s doing); nothing once past `Welcome`.
    void ApplyMenu();
    // As ApplyMenu, and shows `StartGame`.
    void ToDropIn();

    void Start() override;
    void Update() override;

private:
    // Whether the player already finished the tutorial with the device in use and is not asked to
    // replay it.
    static bool AlreadyDone();
    // Holds or releases the latest rider.
    static void Freeze(bool frozen);
    static void Show(const Ref<GameObject>& object, bool shown);
    static void Play(const Ref<AudioSource>& source);
    void Finish();
};

const char* StageName(ControllerTutorialManager::TutorialStage stage);

} // namespace kt
