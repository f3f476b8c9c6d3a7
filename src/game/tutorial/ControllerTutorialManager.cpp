/*
 * Runs a guided lesson as a state machine: Update tests the way out of the current stage each
 * frame, and SetStage carries out what the next stage needs on entry, such as panels, sounds and
 * holding the rider. Start has to come first, because it decides whether the lesson runs at all
 * and fetches `input`, without which Update does nothing. The settings store links one run to the
 * next: it is read before the first stage and written on reaching the last. Stage timers only add
 * up, so each gate measures total time spent, not one unbroken stretch.
 */
#include "game/tutorial/ControllerTutorialManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"
#include "game/input/InputDeviceHandler.h"
#include "game/skater/PlayerMainController.h"

#include <cmath>

namespace kt {

using Stage = ControllerTutorialManager::TutorialStage;
using RiderState = PlayerMainController::PlayerState;

namespace {

// Developer lines are written in every build: they are how a trace or a log shows a tutorial's progress.
void Line(const char* text) { Log::Developer(LogLevel::Info, text); }

void StageLine(Stage stage) { Log::Developer(LogLevel::Info, "---- ", StageName(stage)); }

} // namespace

// These strings repeat the names registered with KT_ENUM below, so a stage that is renamed or
// added needs both places changed. A value outside the enumeration yields "?", which keeps the log
// line printable.
const char* StageName(Stage stage) {
    switch (stage) {
    case Stage::Welcome: return "Welcome";
    case Stage::DropIn: return "DropIn";
    case Stage::AssistedPumping: return "AssistedPumping";
    case Stage::Tricks: return "Tricks";
    case Stage::BewtweenTricksAndSteering: return "BewtweenTricksAndSteering";
    case Stage::Steering: return "Steering";
    case Stage::BetweenTricksAndGrinding: return "BetweenTricksAndGrinding";
    case Stage::Grinding: return "Grinding";
    case Stage::AfterGrinding: return "AfterGrinding";
    case Stage::Done: return "Done";
    }
    return "?";
}

// A key that was never written reads as 0, which means not finished. With "TutKeyboard" at 1 and
// no pad connected this returns true, but "TutOverride" at 1 turns the same case into false. Pad
// and keyboard are judged by separate keys.
bool ControllerTutorialManager::AlreadyDone() {
    const SettingsStore& settings = Engine::Current().settings();
    const bool forced = settings.GetInt("TutOverride", 0) == 1;
    const char* key = InputDeviceHandler::ControllerConnected ? "TutController" : "TutKeyboard";
    return settings.GetInt(key, 0) != 0 && !forced;
}

void ControllerTutorialManager::Start() {
    if (AlreadyDone()) {
        // Leaves before `input` is set, so the null test in Update also covers a skipped run.
        gameObject().SetActive(false);
        return;
    }
    // Cleared only after AlreadyDone has read it; clearing it earlier would lose the request to
    // replay.
    Engine::Current().settings().SetInt("TutOverride", 0);
    Show(welcome, false);
    Show(pumpTrainer, false);
    Show(dropInPrompt, false);
    Show(howToGrind, false);
    input = &Input::GetPlayer("Default");
    if (PlayerMainController* rider = player.Get()) rider->SetEnabled(false);
    // `currentStage` is a registered field, so the run begins at whatever stage it holds here;
    // Welcome is just the default. Going through SetStage makes the first stage perform its entry
    // actions too.
    SetStage(currentStage);
}

void ControllerTutorialManager::SetStage(Stage nextStage) {
    // Needs the stage being left, which is why `currentStage` is assigned only at the end of this
    // method. Starting in Welcome stays silent here, since old and new stage are then the same.
    if (currentStage == Stage::Welcome && nextStage != Stage::Welcome) Play(confirmationSound);
    StageLine(nextStage);
    switch (nextStage) {
    case Stage::Welcome:
        Show(welcome, true);
        Play(noticeSound);
        break;
    case Stage::DropIn:
        Show(welcome, false);
        Show(dropInPrompt, true);
        break;
    case Stage::AssistedPumping:
        Freeze(false);
        Show(pumpTrainer, true);
        Show(dropInPrompt, false);
        break;
    case Stage::Tricks:
        Freeze(true);
        Show(howToTrick, true);
        Play(noticeSound);
        break;
    // Comes after Steering, so the panel to close is the steering one; the trick panel is shown
    // later, on entering Tricks.
    case Stage::BewtweenTricksAndSteering:
        Freeze(false);
        Show(howToSteer, false);
        break;
    case Stage::Steering:
        Freeze(true);
        Show(howToSteer, true);
        Play(noticeSound);
        break;
    case Stage::BetweenTricksAndGrinding:
        Freeze(false);
        Show(pumpTrainer, false);
        Show(howToTrick, false);
        break;
    case Stage::Grinding:
        Freeze(true);
        Show(howToGrind, true);
        Play(noticeSound);
        break;
    case Stage::AfterGrinding:
        Freeze(false);
        Show(howToGrind, false);
        break;
    // The keys are written on entry, so completion counts even if the player quits before
    // dismissing the final panel. The keyboard key is set whichever device is in use.
    case Stage::Done: {
        Play(noticeSound);
        SettingsStore& settings = Engine::Current().settings();
        settings.SetInt("TutKeyboard", 1);
        // Finished with a pad: the skip test with a pad reads this key, and without it a pad player
        // would be sent through the tutorial on every start of the scene.
        if (InputDeviceHandler::ControllerConnected) settings.SetInt("TutController", 1);
        Show(pumpTrainer, false);
        // Holds the rider behind the closing panel until Finish releases it.
        Freeze(true);
        Show(howToSteer, false);
        Show(howToTrick, false);
        Show(done, true);
        break;
    }
    }
    currentStage = nextStage;
}

// A panel's button and "Menu Apply" can both ask in the same frame, and a click can come after the
// stage has moved on: only the first request leaves the welcome panel.
void ControllerTutorialManager::ApplyMenu() {
    if (currentStage != Stage::Welcome) return;
    SetStage(Stage::DropIn);
}

// The stage changes first, so the line and `StartGame` follow only a request that really left
// Welcome.
void ControllerTutorialManager::ToDropIn() {
    if (currentStage != Stage::Welcome) return;
    SetStage(Stage::DropIn);
    Line("Drop In **********");
    Show(StartGame, true);
}

void ControllerTutorialManager::Update() {
    if (!input) return;
    const float dt = static_cast<float>(Time::deltaTime());
    PlayerMainController* rider = PlayerMainController::LatestInstance.Get();
    // Without a rider the position falls back to the origin, which would pass the ramp-middle
    // test, so the gates that read it check `rider` as well.
    const glm::vec3 at = rider ? rider->transform().position() : glm::vec3(0.0f);
    const bool steering = input->GetAxis("Steer") != 0.0f;

    switch (currentStage) {
    case Stage::Welcome:
        if (input->GetButtonDown("Menu Apply")) {
            ApplyMenu();
            // SetStage has already written this line, so leaving by "Menu Apply" logs the stage
            // name twice.
            StageLine(Stage::DropIn);
        }
        break;
    case Stage::DropIn:
        // Undoes the switch-off made in Start. Doing it here and not in SetStage covers every
        // frame spent in DropIn, and the enabled() test keeps it from repeating.
        if (PlayerMainController* scene = player.Get(); scene && !scene->enabled()) scene->SetEnabled(true);
        if (rider && rider->State() != RiderState::PreDrop) {
            Line("---- PreDrop");
            SetStage(Stage::AssistedPumping);
        }
        break;
    case Stage::AssistedPumping:
        // Real time: the pump trainer slows the game down while it prompts.
        assistedPumpingTimer += static_cast<float>(Time::unscaledDeltaTime());
        // Time alone is not enough: at 31 s with z = 2.0 the stage goes on, and it ends once the
        // rider comes back within 0.75 of the middle, on either side.
        if (rider && std::abs(at.z) <= kRampMiddle && assistedPumpingTimer > kAssistedPumpingSeconds) {
            Line("---- AssistedPumping");
            SetStage(Stage::Steering);
        }
        break;
    case Stage::Steering:
        if (steering) {
            // Only frames with steering input count, and letting go does not reset the sum: 1.0 s,
            // a pause and another 0.6 s pass the 1.5 s gate.
            steerTimer += dt;
            Line("---- Steering0000");
        }
        if (steerTimer >= kSteerSeconds) {
            Line("---- Steering11111");
            SetStage(Stage::BewtweenTricksAndSteering);
        }
        break;
    case Stage::BewtweenTricksAndSteering:
        waitForSteeringTimer += dt;
        // Both must be true in the same frame, so a rider who reaches 6 m after 4 s has to climb
        // that high again once 6 s have passed.
        if (rider && at.y >= kTrickHeight && waitForSteeringTimer >= kWaitBeforeTrickSeconds) {
            Line("---- BewtweenTricksAndSteering");
            SetStage(Stage::Tricks);
        }
        break;
    case Stage::Tricks:
        // Counts only while an aerial is in progress, and adds up over several of them.
        if (rider && rider->CurrentAerial()) {
            trickTimer += dt;
            Line("---- Tricks 00000");
        }
        if (trickTimer >= kTrickSeconds) {
            Line("---- Tricks 1111");
            SetStage(Stage::BetweenTricksAndGrinding);
        }
        break;
    case Stage::BetweenTricksAndGrinding:
        waitForGrindingTimer += dt;
        // Rising while still grounded means the rider is on the way up the ramp, not falling or
        // already in the air, when the grind lesson stops them.
        if (rider && waitForGrindingTimer >= kWaitBeforeGrindSeconds && at.y >= kGrindHeight &&
            rider->Velocity().y > 0.0f && rider->State() == RiderState::Grounded)
            SetStage(Stage::Grinding);
        break;
    case Stage::Grinding:
        // Uses the held state of the button, not the press, so the player may hold "Grind" first
        // and steer afterwards; one frame with both is enough.
        if (input->GetButton("Grind") && steering) SetStage(Stage::AfterGrinding);
        break;
    case Stage::AfterGrinding:
        waitForDoneTimer += dt;
        if (waitForDoneTimer > kWaitForDoneSeconds) SetStage(Stage::Done);
        break;
    case Stage::Done:
        doneLockTimer += dt;
        // The lock keeps a "Pump" press carried over from riding from closing the panel at once. A
        // press at 1.0 s is ignored, and because only a new press counts, holding the button past
        // 1.5 s does not close it either.
        if (input->GetButtonDown("Pump") && doneLockTimer > kDoneLockSeconds) Finish();
        break;
    }
}

// The rider is released before this object is switched off, because no later stage would do it.
void ControllerTutorialManager::Finish() {
    Play(confirmationSound);
    Freeze(false);
    gameObject().SetActive(false);
}

void ControllerTutorialManager::Freeze(bool frozen) {
    if (PlayerMainController* rider = PlayerMainController::LatestInstance.Get()) rider->frozen = frozen;
}

// An unset or expired reference is skipped, so a scene may leave out a panel without stopping the
// stages.
void ControllerTutorialManager::Show(const Ref<GameObject>& object, bool shown) {
    if (GameObject* o = object.Get()) o->SetActive(shown);
}

void ControllerTutorialManager::Play(const Ref<AudioSource>& source) {
    if (AudioSource* s = source.Get()) s->Play();
}

// The numbers must match the header's enumeration. They do not give the running order: Steering is
// 5 but is taught before Tricks, which is 3.
KT_ENUM(ControllerTutorialManager::TutorialStage, {"Welcome", 0}, {"DropIn", 1}, {"AssistedPumping", 2},
        {"Tricks", 3}, {"BewtweenTricksAndSteering", 4}, {"Steering", 5}, {"BetweenTricksAndGrinding", 6},
        {"Grinding", 7}, {"AfterGrinding", 8}, {"Done", 9})

KT_COMPONENT(ControllerTutorialManager) {
    using C = ControllerTutorialManager;
    // `input` and the stage timers are not registered: Start fetches the first, and the timers
    // count from the header's zeros.
    t.Field("StartGame", &C::StartGame);
    t.Field("player", &C::player);
    t.Field("dropInPrompt", &C::dropInPrompt);
    t.Field("pumpTrainer", &C::pumpTrainer);
    t.Field("welcome", &C::welcome);
    t.Field("howToTrick", &C::howToTrick);
    t.Field("howToSteer", &C::howToSteer);
    t.Field("howToGrind", &C::howToGrind);
    t.Field("done", &C::done);
    t.Field("confirmationSound", &C::confirmationSound);
    t.Field("noticeSound", &C::noticeSound);
    t.Field("currentStage", &C::currentStage);
    t.Operation("ApplyMenu", &C::ApplyMenu);
    t.Operation("ToDropIn", &C::ToDropIn);
}

} // namespace kt
