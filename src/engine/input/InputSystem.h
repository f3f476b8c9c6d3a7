// The input layer: devices in, named actions of named players out.
//
// An engine service (`EngineContext::Current().Service<InputSystem>()`, or the `Input` front end) and the
// system of the frame after the interface (SystemOrder::Input). Made on first use, it loads the action map
// from content/input/actions.json; a map with errors is logged entry by entry and the layer runs with the
// bindings that did load. It owns the device state: the keyboard, the mouse buttons, the connected game
// controllers, the custom (touch) controllers and the scripted device.
//
// Devices. Headless (tests, the headless runner) the layer touches no SDL at all: devices are fed through
// the Inject* calls, the custom controllers and the scripted device. The windowed game calls
// StartSdlDevices() once, which opens SDL's game-controller and event subsystems and from then on reads
// keys, mouse buttons and game controllers from SDL (see SdlDevices.h for how it shares SDL's event
// queue with the window).
//
// When it runs. Device changes (injected, from SDL, from custom controllers) are queued as they happen and
// applied in order in BeginFrame, before the fixed steps, followed by the scripted frame; actions are
// re-evaluated after each change, so a press and release within one frame are both seen. Then the axes
// are smoothed and the frame's edges are handed to the fixed-step bookkeeping (EdgeState.h);
// BeginFixedStep passes them on to the step. Nothing changes at any other time.
//
// Raw and smoothed axes. An axis action's raw value is the largest in magnitude of its bindings'
// values (the first binding wins a tie; the scripted value counts first): a pair of buttons reads
// positive - negative; an analog element reads 0 inside the dead zone and sign(v) * (|v| - deadZone) /
// (1 - deadZone) outside it. The smoothed value s follows raw r once per frame, by the frame's real time
// dt (Time::unscaledDeltaTime: clamped, not scaled, so slow motion does not slow the thumbs), never
// inside a fixed step:
//   r = 0:                       s moves towards 0 by gravity * dt
//   r, s of opposite signs:      with snap, s = 0 first, then as below; without, s moves towards 0 by
//                                gravity * dt (and goes on towards r in later frames)
//   otherwise, |r| > |s|:        s moves towards r by sensitivity * dt
//              |r| <= |s|:       s moves towards r by gravity * dt
// "moves towards x by d" stops at x; a rate of 0 reaches x at once. Everything the layer reads is the
// engine's time, so the same inputs and frame times give the same values, bit for bit.
//
// Presses the interface takes. Return and the pad's south button are also the interface's Submit,
// Escape and the pad's east button its Cancel. When the interface uses such a press (Submit clicked a
// control, Cancel had a handler) it calls ClaimPress with the key or button that made it, during its
// own BeginFrame, which runs before this one: from then until that key or button is released, the
// bindings to it read as released, so no action bound to it ("Menu Apply", "Drop In", "Back To Menu")
// goes down for that press, and one already held goes up. Other bindings of the same actions still
// count. A claim whose key or button is not held once this frame's device changes are applied ends
// there (a scripted Submit, or a press already released within the frame). Scripted actions and the
// keyboard read directly (GetKey) are never claimed.
#pragma once

#include "engine/core/EngineContext.h"
#include "engine/core/Event.h"
#include "engine/core/Result.h"
#include "engine/input/ActionMap.h"
#include "engine/input/CustomController.h"
#include "engine/input/Devices.h"
#include "engine/input/EdgeState.h"
#include "engine/input/Player.h"
#include "engine/input/ScriptedDevice.h"

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kt {

class SdlDevices;

// An analog element counts as used (for the last active controller) from this magnitude: below it, a
// resting stick's drift or a brushed trigger does not take over from the keyboard.
inline constexpr float kAnalogActivityThreshold = 0.3f;

class InputSystem final : public EngineSystem {
public:
    explicit InputSystem(EngineContext& engine);
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    SystemOrder order() const override { return SystemOrder::Input; }
    void BeginFrame() override;
    void BeginFixedStep() override;

    // ---- The action map -------------------------------------------------------------------------------
    // Loads a map as at start-up: every error is logged, the sound bindings are used. Returns the first
    // error, if any. `displayName` is how messages name the file (default: the path).
    Status LoadActionMap(const std::string& path, std::string displayName = {});
    // Replaces the map; every action of every player starts released and at 0.
    void SetActionMap(ActionMap map);
    const ActionMap& actionMap() const { return map_; }
    // The first error of the last map loaded (the start-up one: content/input/actions.json), so that a
    // runner that cannot go on without controls can refuse it; Ok for a map that loaded whole.
    const Status& actionMapStatus() const { return mapStatus_; }

    // ---- Players and devices --------------------------------------------------------------------------
    Player& GetPlayer(std::string_view name);
    Player& GetPlayer(int id);
    // The custom controller with this id, made on first use.
    CustomController& GetCustomController(int id);
    ScriptedDevice& scriptedDevice() { return scripted_; }

    // The keyboard read directly, for developer keys; "down" and "up" as for actions.
    bool GetKey(Key key) const;
    bool GetKeyDown(Key key) const;
    bool GetKeyUp(Key key) const;
    // The keys held now, in scancode order.
    std::vector<Key> HeldKeys() const;

    // Connected game controllers, in the order they connected.
    int joystickCount() const { return static_cast<int>(pads_.size()); }
    std::vector<Controller> joysticks() const;

    // Called during BeginFrame, when the connection is applied.
    Event<const Controller&> OnControllerConnected;
    Event<const Controller&> OnControllerDisconnected;

    // ---- Feeding devices without SDL (tests, tools); applied at the start of the next frame ----------
    void InjectKey(Key key, bool down);
    void InjectMouseButton(MouseButton button, bool down);
    // Game controllers by an id of the caller's choosing (the SDL back end uses SDL's instance ids).
    void InjectPadConnected(int padId, std::string name = "Game Controller");
    void InjectPadDisconnected(int padId);
    void InjectPadButton(int padId, PadButton button, bool down);
    void InjectPadAxis(int padId, PadAxis axis, float value); // -1..1 (triggers 0..1)

    // ---- Presses taken by the interface (see above) ----------------------------------------------------
    void ClaimPress(PressSource source);
    bool IsClaimed(PressSource source) const;

    // ---- The SDL back end ------------------------------------------------------------------------------
    // Starts reading real devices through SDL. Idempotent; an error is also logged. `pumpEvents` false:
    // the window pumps SDL's events at the start of each frame, before the engine's frame, so the input
    // layer takes what that pump queued and pumps no more itself; the window's Submit or Cancel and the
    // key or button behind it then always reach the same frame (see ClaimPress).
    Status StartSdlDevices(bool pumpEvents = true);
    bool sdlDevicesStarted() const { return sdl_ != nullptr; }

private:
    friend class Player;
    friend class CustomController;

    struct DeviceEvent {
        enum class Kind {
            Key,
            MouseButton,
            PadConnected,
            PadDisconnected,
            PadButton,
            PadAxis,
            CustomButton,
            CustomAxis,
            CustomStick,
        };
        Kind kind = Kind::Key;
        int device = 0;   // pad or custom controller id
        int code = 0;     // key, mouse button, pad button or pad axis
        std::string name; // custom element or pad name
        float x = 0.0f;   // the level (0 or 1) or axis value; a stick's x
        float y = 0.0f;   // a stick's y
    };
    struct Pad {
        int id = 0;
        std::string name;
        std::array<bool, kPadButtonCount> buttons{};
        std::array<float, kPadAxisCount> axes{};
    };

    void Queue(DeviceEvent event) { queue_.push_back(std::move(event)); }
    void Apply(const DeviceEvent& event);
    void ApplyScript();
    void Evaluate();
    float ElementValue(const Element& element) const;
    void NoteActivity(ControllerType type, int id, const std::string& name);
    void UpdateVibration(bool changed);
    // Ends the claims on keys and pad buttons no longer held.
    void EndReleasedClaims();
    bool inFixedStep() const { return engine_.time().inFixedTimeStep; }
    double realTime() const { return engine_.time().unscaledTime; }
    // Logs `message` the first time this `key` is reported.
    void ReportOnce(const std::string& key, const std::string& message);

    EngineContext& engine_;
    ActionMap map_;
    Status mapStatus_ = Success();
    std::vector<std::vector<Binding>> bindingsOf_; // by action index
    Player player_;
    Player empty_;
    std::array<EdgeState, kScancodeCount> keys_{};
    std::array<bool, kMouseButtonCount> mouse_{};
    std::vector<Pad> pads_;
    std::map<int, std::unique_ptr<CustomController>> custom_;
    ScriptedDevice scripted_;
    std::vector<bool> scriptHeld_; // by action index, resolved from scripted_.current()
    std::vector<float> scriptAxis_;
    std::vector<DeviceEvent> queue_;
    std::vector<PressSource> claims_; // a handful at most
    std::set<std::string, std::less<>> reported_;
    std::unique_ptr<SdlDevices> sdl_;
};

} // namespace kt
