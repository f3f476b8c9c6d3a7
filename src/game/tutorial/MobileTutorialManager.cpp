/*
 * Teaches the touch controls one step at a time, alternating between panels that hold the rider
 * still and stretches of free riding that lead to the next one. Update watches the rider and the
 * input and picks the moment to move on; SetStage then swaps panels and controls and hands over to
 * Enter, which records and logs the stage. Start must run before Update, which uses `input`
 * without a null test. The stages run in one line from Welcome to Done, where the object switches
 * itself off.
 */
#include "game/tutorial/MobileTutorialManager.h"

#include "engine/core/Find.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/Reflect.h"
#include "engine/services/Log.h"
#include "game/input/TouchCanvasManager.h"
#include "game/skater/PlayerMainController.h"
#include "game/ui/PageAnimHandler.h"

#include <cmath>
#include <string>

namespace kt {

using Stage = MobileTutorialManager::TutorialStage;
using PlayerState = PlayerMainController::PlayerState;

std::string_view MobileTutorialManager::Name(TutorialStage stage) {
    switch (stage) {
    case Stage::Welcome: return "Welcome";
    case Stage::DropIn: return "DropIn";
    case Stage::BetweenDropAndPump: return "BetweenDropAndPump";
    case Stage::HowToPump: return "HowToPump";
    case Stage::BetweenPumpAndRelease: return "BetweenPumpAndRelease";
    case Stage::HowToRelease: return "HowToRelease";
    case Stage::Pumping: return "Pumping";
    case Stage::Tricks: return "Tricks";
    case Stage::BewtweenTricksAndSteering: return "BewtweenTricksAndSteering";
    case Stage::Steering: return "Steering";
    case Stage::Done: return "Done";
    }
    return "?";
}

// Looked up on each call and not stored, so holding and releasing reach whichever rider is the
// latest at that moment.
PlayerMainController* MobileTutorialManager::Rider() { return PlayerMainController::LatestInstance.Get(); }

void MobileTutorialManager::Freeze(bool frozen) {
    if (PlayerMainController* rider = Rider()) rider->frozen = frozen;
}

void MobileTutorialManager::Show(const Ref<GameObject>& object, bool shown) {
    if (GameObject* o = object.Get()) o->SetActive(shown);
}

// The object is activated before its tween is started, so the animation begins on an active page.
// A panel without a PageAnimHandler simply appears.
void MobileTutorialManager::ShowPanel(const Ref<GameObject>& panel) {
    GameObject* o = panel.Get();
    if (!o) return;
    o->SetActive(true);
    if (auto* page = o->GetComponent<PageAnimHandler>()) page->Call_TweenIn();
}

// The canvas that owns our pump button holds it hidden for as long as we hide it.
void MobileTutorialManager::ShowPumpButton(bool shown) {
    // Setting the button's own state is only half of it: each canvas that refers to this same
    // button must be told as well. The flag is inverted on the way, so ShowPumpButton(false)
    // becomes HoldPumpButtonHidden(true).
    Show(pumpButton, shown);
    GameObject* button = pumpButton.Get();
    if (!button) return;
    for (TouchCanvasManager* canvas : FindObjectsOfType<TouchCanvasManager>(true))
        if (canvas->pumpButton.Get() == button) canvas->HoldPumpButtonHidden(!shown);
}

void MobileTutorialManager::Start() {
    Show(welcome, false);
    Show(steerStick, false);
    ShowPumpButton(false);
    Show(pumpTexts, false);
    Show(howToPump, false);
    Show(howToRelease, false);
    input = &Input::GetPlayer("Default");
    // Comes after the hiding above, which would otherwise close the welcome panel that this opens.
    SetStage(Stage::Welcome);
}

// The way out of Welcome: Update has no condition that leaves that stage, so it waits for this
// operation.
void MobileTutorialManager::ToDropIn() { SetStage(Stage::DropIn); }

// Changes the stage without any entry actions. Update calls it directly for BetweenDropAndPump,
// which has none.
void MobileTutorialManager::Enter(TutorialStage stage) {
    currentStage = stage;
    Log::Info("---- Touch Tutorial: " + std::string(Name(stage)));
}

void MobileTutorialManager::SetStage(TutorialStage nextStage) {
    switch (nextStage) {
    case Stage::Welcome: ShowPanel(welcome); break;
    case Stage::DropIn:
        Show(welcome, false);
        ShowPumpButton(true);
        break;
    case Stage::BetweenDropAndPump: break;
    case Stage::HowToPump:
        Freeze(true);
        ShowPanel(howToPump);
        break;
    case Stage::BetweenPumpAndRelease:
        Show(howToPump, false);
        Freeze(false);
        break;
    case Stage::HowToRelease:
        Freeze(true);
        ShowPanel(howToRelease);
        break;
    // The pump texts stay up during the free riding and are taken down on entering Tricks.
    case Stage::Pumping:
        Freeze(false);
        Show(howToRelease, false);
        ShowPanel(pumpTexts);
        break;
    case Stage::Tricks:
        Freeze(true);
        ShowPanel(howToTrick);
        Show(pumpTexts, false);
        break;
    case Stage::BewtweenTricksAndSteering:
        Freeze(false);
        Show(howToTrick, false);
        break;
    // Swaps the controls as well as the panel: the steer stick replaces the pump button, which
    // comes back in Done.
    case Stage::Steering:
        Freeze(true);
        ShowPanel(howToSteer);
        Show(steerStick, true);
        ShowPumpButton(false);
        break;
    case Stage::Done:
        Freeze(false);
        ShowPumpButton(true);
        Show(howToSteer, false);
        // Records the stage before the object is switched off, then returns so that the shared
        // Enter below does not log it a second time.
        Enter(nextStage);
        gameObject().SetActive(false);
        return;
    }
    Enter(nextStage);
}

void MobileTutorialManager::Update() {
    const float dt = static_cast<float>(Time::deltaTime());
    PlayerMainController* rider = Rider();
    // Without a rider both give 0, which would satisfy z >= 0 and |z| <= 0.75; the gates therefore
    // test `rider` first.
    const auto z = [&] { return rider ? rider->transform().position().z : 0.0f; };
    const auto y = [&] { return rider ? rider->transform().position().y : 0.0f; };

    switch (currentStage) {
    case Stage::Welcome: break;
    case Stage::DropIn:
        if (rider && rider->State() != PlayerState::PreDrop) Enter(Stage::BetweenDropAndPump);
        break;
    case Stage::BetweenDropAndPump:
        if (rider && z() >= 0.0f) SetStage(Stage::HowToPump);
        break;
    case Stage::HowToPump:
        pumpDelayTimer += dt;
        // Gives the player a second to read the panel. A press at 0.6 s is ignored and has to be
        // made again after 1.0 s.
        if (input->GetButtonDown("Pump") && pumpDelayTimer > 1.0f) SetStage(Stage::BetweenPumpAndRelease);
        break;
    case Stage::BetweenPumpAndRelease:
        if (rider && z() >= 4.0f) SetStage(Stage::HowToRelease);
        break;
    case Stage::HowToRelease:
        releaseDelayTimer += dt;
        // Waits for the button to be let go. If that happens at 0.7 s it does not count, and the
        // player must press and release once more.
        if (input->GetButtonUp("Pump") && releaseDelayTimer > 1.0f) SetStage(Stage::Pumping);
        break;
    case Stage::Pumping:
        pumpTimer += dt;
        // The height must be reached at or after 22.5 s: being at 7 m after 20 s changes nothing,
        // and the next climb to 6 m past the limit does.
        if (rider && y() >= 6.0f && pumpTimer >= 22.5f) SetStage(Stage::Tricks);
        break;
    case Stage::Tricks:
        // Only time in an aerial counts, and it adds up across jumps: 0.75 s and then 1.3 s make
        // 2.05 s, enough to move on.
        if (rider && rider->CurrentAerial()) trickTimer += dt;
        if (trickTimer >= 2.0f) SetStage(Stage::BewtweenTricksAndSteering);
        break;
    case Stage::BewtweenTricksAndSteering:
        waitForSteeringTimer += dt;
        // After 6.5 s it still waits for the rider to be near z = 0, so the steering lesson holds
        // them there and not high on a ramp.
        if (rider && waitForSteeringTimer >= 6.5f && std::abs(z()) <= 0.75f) SetStage(Stage::Steering);
        break;
    case Stage::Steering:
        // Either direction counts, and centring the stick pauses the timer without resetting it.
        if (input->GetAxis("Steer") != 0.0f) steerTimer += dt;
        if (steerTimer >= 2.0f) SetStage(Stage::Done);
        break;
    case Stage::Done: break;
    }
}

KT_COMPONENT(MobileTutorialManager) {
    t.Field("pumpButton", &MobileTutorialManager::pumpButton);
    t.Field("steerStick", &MobileTutorialManager::steerStick);
    t.Field("pumpTexts", &MobileTutorialManager::pumpTexts);
    t.Field("welcome", &MobileTutorialManager::welcome);
    t.Field("howToPump", &MobileTutorialManager::howToPump);
    t.Field("howToRelease", &MobileTutorialManager::howToRelease);
    t.Field("howToTrick", &MobileTutorialManager::howToTrick);
    t.Field("howToSteer", &MobileTutorialManager::howToSteer);
    t.Operation("ToDropIn", &MobileTutorialManager::ToDropIn);
}

} // namespace kt
