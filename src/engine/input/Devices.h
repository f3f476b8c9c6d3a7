// The input devices' vocabulary: keys, mouse buttons, game-controller buttons and axes, and the kinds of
// controller a player can use, with the names the action map writes them by.
//
// The names are SDL's (SDL_GetScancodeName for keys, SDL_GameControllerGetStringForButton/Axis for pads),
// matched without regard to case, so a map reads like SDL's documentation; the values are SDL's too
// (a `Key` is a USB usage id, which SDL's scancodes are), so the device back end converts by a cast.
// This header includes no SDL: game code reads keys through `Input::GetKey(Key::T)`.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kt {

// Keyboard keys by position (scancodes), US layout names.
// clang-format off
enum class Key : uint16_t {
    A = 4, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit1 = 30, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9, Digit0,
    Return = 40, Escape, Backspace, Tab, Space,
    Minus = 45, Equals, LeftBracket, RightBracket, Backslash,
    Semicolon = 51, Apostrophe, Grave, Comma, Period, Slash, CapsLock,
    F1 = 58, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    PrintScreen = 70, ScrollLock, Pause, Insert, Home, PageUp, Delete, End, PageDown,
    Right = 79, Left, Down, Up,
    KeypadDivide = 84, KeypadMultiply, KeypadMinus, KeypadPlus, KeypadEnter,
    Keypad1 = 89, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9, Keypad0, KeypadPeriod,
    LeftCtrl = 224, LeftShift, LeftAlt, LeftGui, RightCtrl, RightShift, RightAlt, RightGui,
};
// clang-format on

// Every scancode the keyboard state can hold (SDL_NUM_SCANCODES).
inline constexpr int kScancodeCount = 512;

enum class MouseButton : uint8_t { Left = 1, Middle, Right, X1, X2 };
inline constexpr int kMouseButtonCount = 6; // index 0 unused, like SDL's button numbers

enum class PadButton : uint8_t {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Misc1,
    Paddle1,
    Paddle2,
    Paddle3,
    Paddle4,
    Touchpad,
};
inline constexpr int kPadButtonCount = 21;

// Sticks read -1..1; SDL's y axes grow downwards (pushing a stick up reads negative). Triggers read 0..1.
enum class PadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };
inline constexpr int kPadAxisCount = 6;

// The kinds of controller, numbered as the game's data and traces write them.
enum class ControllerType { Keyboard = 0, Mouse = 1, Joystick = 2, Custom = 20 };

// One controller of a player: the keyboard (id 0), the mouse (id 0), a game controller (its connection
// id, unique for the run) or a custom controller (the id it was made with).
struct Controller {
    ControllerType type = ControllerType::Keyboard;
    int id = 0;
    std::string name;
    bool operator==(const Controller& other) const { return type == other.type && id == other.id; }
};

std::string_view ControllerTypeName(ControllerType type); // "Keyboard", "Mouse", "Joystick", "Custom"

// The key or pad button that made a press the interface may take for itself (its Submit and Cancel),
// so that the input layer can keep that press from the actions bound to it (InputSystem::ClaimPress).
struct PressSource {
    enum class Kind : uint8_t { None, Key, PadButton };
    Kind kind = Kind::None;
    int code = 0; // a Key or a PadButton

    static PressSource OfKey(Key key) { return {Kind::Key, static_cast<int>(key)}; }
    static PressSource OfPadButton(PadButton button) { return {Kind::PadButton, static_cast<int>(button)}; }
    bool operator==(const PressSource&) const = default;
};

struct KeyInfo {
    Key key;
    std::string_view name;
};
// Every member of `Key` with its SDL name, in scancode order.
std::span<const KeyInfo> AllKeys();

std::optional<Key> KeyFromName(std::string_view name); // case-insensitive
std::string_view KeyName(Key key);
std::optional<MouseButton>
MouseButtonFromName(std::string_view name); // "left", "middle", "right", "x1", "x2"
std::string_view MouseButtonName(MouseButton button);
std::optional<PadButton> PadButtonFromName(std::string_view name);
std::string_view PadButtonName(PadButton button);
std::optional<PadAxis> PadAxisFromName(std::string_view name);
std::string_view PadAxisName(PadAxis axis);

} // namespace kt
