// Which kind of device the player is using: a game controller, or the keyboard (and touch).
//
// `ControllerConnected` is one flag for the whole process, false at start; `OnInputDeviceChange` is
// raised after every evaluation of it, also when the value stayed the same. Hints
// (InputDeviceSensitiveObject) and the controller tutorial read them. One handler sits in each scene that
// needs the flag:
//   enabled          re-derive the flag from the number of connected pads, and again at every pad
//                    connect or disconnect notice of the input layer (until disabled)
//   every frame      follow the device last used: pad input while the flag is false sets it, keyboard
//                    input while it is true clears it; the mouse and the touch controls leave it alone
// So pressing a key while a pad stays plugged in shows the keyboard hints, and the next pad input brings
// the controller hints back. A pad that has been unplugged no longer counts as the last one used (the
// input layer goes on naming it), so pulling the only pad leaves the flag false. Several handlers may
// be live at once; each evaluates the same flag.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/input/Devices.h"

#include <optional>

namespace kt {

class Player;

class InputDeviceHandler : public Component {
public:
    // True while a game controller is taken to be the device in use.
    static inline bool ControllerConnected = false;
    // Raised after every evaluation of ControllerConnected; listeners in the order they subscribed.
    static Event<>& OnInputDeviceChange();

    Player* input = nullptr;              // the player "Default", taken before the first frame
    std::optional<Controller> lastActive; // the controller that last gave that player input, per frame

    // Sets the flag from the pad count and raises OnInputDeviceChange. The second form is the one the
    // input layer's connect and disconnect notices call; what they carry is not needed.
    void CheckForControllers();
    void CheckForControllers(const Controller& changed);
    // The per-frame step: follows the last active controller (see above).
    void CheckForInputDeviceChange();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    ListenerId connectedListener_ = 0;
    ListenerId disconnectedListener_ = 0;
};

} // namespace kt
