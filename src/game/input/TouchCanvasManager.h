// The on-screen touch controls' layout: the pump button on the ground, the trick stick in the air.
//
// Sits on the touch canvas. Before its first frame it shows `pumpButton`, hides `trickStick`, takes the
// input layer's custom controller 0 (the touch controller) and follows the riders: the latest one, and
// every rider that `OnNewController` announces later (each bound once, see RiderBinding). On each
// state change of a bound rider, in this order: leaving Airborne hides the trick stick and shows the
// pump button; entering Airborne hides the pump button and shows the trick stick. So Airborne ->
// Grinding brings the pump button back and Grinding -> Airborne the trick stick.
//
// The pump button's pointer-down and pointer-up events are wired in data to OnPress and OnRelease,
// and they alone hold and release the touch controller's button "A" (bound to "Drop In" and "Pump").
// The steering stick (OnScreenStickAxis, "Steer") and the trick stick (OnScreenStick on the 2-D element
// "TrickStick", bound to the four trick actions) write the controller themselves.
//
// The pump button is hidden on every entry to Airborne, often under a finger that is still down (the
// tap that drops in, a pump held over a lip). The interface delivers a pointer's up to the control that
// took its down even when that control has been hidden in between, so the finger's lift always reaches
// OnRelease: "Pump" stays held through the flight for as long as the finger is down, and is released
// in the frame the finger lifts, whatever states the rider passed through meanwhile.
//
// A tutorial that keeps the pump button off screen for a while holds it hidden (HoldPumpButtonHidden):
// while held, neither the start nor a change out of Airborne shows it; letting go shows nothing by
// itself, the holder shows the button when it wants it back.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/skater/PlayerMainController.h"
#include "game/skater/RiderBinding.h"

namespace kt {

class CustomController;
class GameObject;

class TouchCanvasManager : public Component {
public:
    using PlayerState = PlayerMainController::PlayerState;

    // The touch controller's button element that the pump button holds.
    static constexpr const char* kPumpElement = "A";

    Ref<GameObject> trickStick;                  // shown while the rider is airborne
    Ref<GameObject> pumpButton;                  // shown otherwise
    CustomController* touchController = nullptr; // custom controller 0, taken before the first frame

    // Subscribed to OnNewController: follows the new rider's state changes (once per rider).
    void OnPlayerChange(PlayerMainController* newPlayer);
    // Subscribed to each followed rider's OnStateChange: swaps the layout into and out of Airborne.
    void OnStateChange(PlayerState oldState, PlayerState newState);
    // The pump button's pointer down and up: "A" pressed and released.
    void OnPress();
    void OnRelease();
    // Holds the pump button hidden (hiding it now) or lets go of it.
    void HoldPumpButtonHidden(bool hold);
    bool PumpButtonHeldHidden() const { return pumpButtonHeldHidden_; }

    void Start() override;

private:
    void Follow(PlayerMainController* rider);
    void ShowPumpButton(); // unless held hidden

    bool pumpButtonHeldHidden_ = false;

    RiderBinding riders_;
};

} // namespace kt
