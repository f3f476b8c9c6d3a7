/*
 * Swaps the pump button and the trick stick as riders enter and leave the air, and passes the
 * button's presses to custom controller 0. A rider found at the start and one announced later both
 * come in through Follow, after which the rider's own state events drive the swap.
 */
#include "game/input/TouchCanvasManager.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/scene/Reflect.h"

namespace kt {

namespace {
void Show(const Ref<GameObject>& object, bool shown) {
    if (GameObject* o = object.Get()) o->SetActive(shown);
}
} // namespace

void TouchCanvasManager::Start() {
    Show(trickStick, false);
    ShowPumpButton();
    touchController = &Input::GetCustomController(0);
    PlayerMainController::OnNewController().AddListener(this, &TouchCanvasManager::OnPlayerChange);
    // A scene without a rider yet waits for the first one to be announced.
    Follow(PlayerMainController::LatestInstance.Get());
}

void TouchCanvasManager::OnPlayerChange(PlayerMainController* newPlayer) { Follow(newPlayer); }

void TouchCanvasManager::Follow(PlayerMainController* rider) {
    // The rider is used only once Accept has returned true, so Accept must refuse the null that
    // Start passes when there is no rider.
    if (riders_.Accept(rider)) rider->OnStateChange.AddListener(this, &TouchCanvasManager::OnStateChange);
}

void TouchCanvasManager::OnStateChange(PlayerState oldState, PlayerState newState) {
    // Leaving is handled before entering, so a change from Airborne to Airborne would still end
    // with the trick stick shown.
    if (oldState == PlayerState::Airborne) {
        Show(trickStick, false);
        ShowPumpButton();
    }
    if (newState == PlayerState::Airborne) {
        Show(pumpButton, false);
        Show(trickStick, true);
    }
}

void TouchCanvasManager::ShowPumpButton() {
    if (!pumpButtonHeldHidden_) Show(pumpButton, true);
}

void TouchCanvasManager::HoldPumpButtonHidden(bool hold) {
    pumpButtonHeldHidden_ = hold;
    if (hold) Show(pumpButton, false);
}

void TouchCanvasManager::OnPress() {
    // The pointer is null until Start has run; a press before that is dropped.
    if (touchController) touchController->SetButton(kPumpElement, true);
}

void TouchCanvasManager::OnRelease() {
    if (touchController) touchController->SetButton(kPumpElement, false);
}

KT_COMPONENT(TouchCanvasManager) {
    t.Field("trickStick", &TouchCanvasManager::trickStick);
    t.Field("pumpButton", &TouchCanvasManager::pumpButton);
    t.Operation("OnPress", &TouchCanvasManager::OnPress);
    t.Operation("OnRelease", &TouchCanvasManager::OnRelease);
}

} // namespace kt
