/*
 * Translates between the device enumerations and the names they are written by, in both
 * directions. Keys are looked up by scanning a table of key and name pairs, because their values
 * have gaps; mouse buttons, pad buttons and pad axes use arrays in which the position of a name is
 * the value of its enumerator. Lookups by name ignore case and give nullopt when nothing matches.
 * The static_asserts stop the build if the numbering drifts from SDL's.
 */
#include "engine/input/Devices.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace kt {

// The device back end converts SDL's values by a cast; these pin the correspondence.
static_assert(static_cast<int>(Key::A) == SDL_SCANCODE_A && static_cast<int>(Key::Z) == SDL_SCANCODE_Z);
// The key checks sample members, mostly at the end of a run that counts up by one: Digit1 is 30,
// so Digit0 comes to 39, and Return is 40, so Space comes to 44. A member slipped into a run
// shifts the ones after it and fails here.
static_assert(static_cast<int>(Key::Digit0) == SDL_SCANCODE_0 &&
              static_cast<int>(Key::Space) == SDL_SCANCODE_SPACE);
static_assert(static_cast<int>(Key::Period) == SDL_SCANCODE_PERIOD &&
              static_cast<int>(Key::F12) == SDL_SCANCODE_F12);
static_assert(static_cast<int>(Key::Up) == SDL_SCANCODE_UP &&
              static_cast<int>(Key::KeypadPeriod) == SDL_SCANCODE_KP_PERIOD);
static_assert(static_cast<int>(Key::LeftShift) == SDL_SCANCODE_LSHIFT &&
              static_cast<int>(Key::RightGui) == SDL_SCANCODE_RGUI);
// InputSystem::Apply bounds key codes with this count before it indexes the key states.
static_assert(kScancodeCount == SDL_NUM_SCANCODES);
static_assert(static_cast<int>(MouseButton::Left) == SDL_BUTTON_LEFT &&
              static_cast<int>(MouseButton::X2) == SDL_BUTTON_X2);
static_assert(static_cast<int>(PadButton::Touchpad) == SDL_CONTROLLER_BUTTON_TOUCHPAD);
// The name arrays below take their size from these counts, and Apply checks pad codes against
// them.
static_assert(kPadButtonCount == SDL_CONTROLLER_BUTTON_MAX && kPadAxisCount == SDL_CONTROLLER_AXIS_MAX);
static_assert(static_cast<int>(PadAxis::RightTrigger) == SDL_CONTROLLER_AXIS_TRIGGERRIGHT);

namespace {

// clang-format off
constexpr KeyInfo kKeys[] = {
    {Key::A, "A"}, {Key::B, "B"}, {Key::C, "C"}, {Key::D, "D"}, {Key::E, "E"}, {Key::F, "F"}, {Key::G, "G"},
    {Key::H, "H"}, {Key::I, "I"}, {Key::J, "J"}, {Key::K, "K"}, {Key::L, "L"}, {Key::M, "M"}, {Key::N, "N"},
    {Key::O, "O"}, {Key::P, "P"}, {Key::Q, "Q"}, {Key::R, "R"}, {Key::S, "S"}, {Key::T, "T"}, {Key::U, "U"},
    {Key::V, "V"}, {Key::W, "W"}, {Key::X, "X"}, {Key::Y, "Y"}, {Key::Z, "Z"},
    {Key::Digit1, "1"}, {Key::Digit2, "2"}, {Key::Digit3, "3"}, {Key::Digit4, "4"}, {Key::Digit5, "5"},
    {Key::Digit6, "6"}, {Key::Digit7, "7"}, {Key::Digit8, "8"}, {Key::Digit9, "9"}, {Key::Digit0, "0"},
    {Key::Return, "Return"}, {Key::Escape, "Escape"}, {Key::Backspace, "Backspace"}, {Key::Tab, "Tab"},
    {Key::Space, "Space"}, {Key::Minus, "-"}, {Key::Equals, "="}, {Key::LeftBracket, "["},
    {Key::RightBracket, "]"}, {Key::Backslash, "\\"}, {Key::Semicolon, ";"}, {Key::Apostrophe, "'"},
    {Key::Grave, "`"}, {Key::Comma, ","}, {Key::Period, "."}, {Key::Slash, "/"}, {Key::CapsLock, "CapsLock"},
    {Key::F1, "F1"}, {Key::F2, "F2"}, {Key::F3, "F3"}, {Key::F4, "F4"}, {Key::F5, "F5"}, {Key::F6, "F6"},
    {Key::F7, "F7"}, {Key::F8, "F8"}, {Key::F9, "F9"}, {Key::F10, "F10"}, {Key::F11, "F11"}, {Key::F12, "F12"},
    {Key::PrintScreen, "PrintScreen"}, {Key::ScrollLock, "ScrollLock"}, {Key::Pause, "Pause"},
    {Key::Insert, "Insert"}, {Key::Home, "Home"}, {Key::PageUp, "PageUp"}, {Key::Delete, "Delete"},
    {Key::End, "End"}, {Key::PageDown, "PageDown"},
    {Key::Right, "Right"}, {Key::Left, "Left"}, {Key::Down, "Down"}, {Key::Up, "Up"},
    {Key::KeypadDivide, "Keypad /"}, {Key::KeypadMultiply, "Keypad *"}, {Key::KeypadMinus, "Keypad -"},
    {Key::KeypadPlus, "Keypad +"}, {Key::KeypadEnter, "Keypad Enter"},
    {Key::Keypad1, "Keypad 1"}, {Key::Keypad2, "Keypad 2"}, {Key::Keypad3, "Keypad 3"},
    {Key::Keypad4, "Keypad 4"}, {Key::Keypad5, "Keypad 5"}, {Key::Keypad6, "Keypad 6"},
    {Key::Keypad7, "Keypad 7"}, {Key::Keypad8, "Keypad 8"}, {Key::Keypad9, "Keypad 9"},
    {Key::Keypad0, "Keypad 0"}, {Key::KeypadPeriod, "Keypad ."},
    {Key::LeftCtrl, "Left Ctrl"}, {Key::LeftShift, "Left Shift"}, {Key::LeftAlt, "Left Alt"},
    {Key::LeftGui, "Left GUI"}, {Key::RightCtrl, "Right Ctrl"}, {Key::RightShift, "Right Shift"},
    {Key::RightAlt, "Right Alt"}, {Key::RightGui, "Right GUI"},
};
// clang-format on

constexpr std::array<std::string_view, kMouseButtonCount> kMouseNames = {"",      "left", "middle",
                                                                         "right", "x1",   "x2"};

// The order must follow PadButton, since the index is cast straight to the enumerator and back.
// Too few names would still compile: std::array leaves the remaining entries as empty views, which
// IndexOfName passes over.
constexpr std::array<std::string_view, kPadButtonCount> kPadButtonNames = {
    "a",
    "b",
    "x",
    "y",
    "back",
    "guide",
    "start",
    "leftstick",
    "rightstick",
    "leftshoulder",
    "rightshoulder",
    "dpup",
    "dpdown",
    "dpleft",
    "dpright",
    "misc1",
    "paddle1",
    "paddle2",
    "paddle3",
    "paddle4",
    "touchpad",
};

constexpr std::array<std::string_view, kPadAxisCount> kPadAxisNames = {
    "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"};

// The sizes are compared first because this form of std::equal reads as many characters from b as
// a has.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is defined only for unsigned char values and EOF, so a negative char
               // has to be cast first.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Gives the index of the first match, or -1. Empty entries never match, so an unused slot cannot
// be returned as a button.
template <size_t N> int IndexOfName(const std::array<std::string_view, N>& names, std::string_view name) {
    for (size_t i = 0; i < N; ++i)
        if (!names[i].empty() && SameIgnoringCase(names[i], name)) return static_cast<int>(i);
    return -1;
}

} // namespace

std::string_view ControllerTypeName(ControllerType type) {
    switch (type) {
    case ControllerType::Keyboard: return "Keyboard";
    case ControllerType::Mouse: return "Mouse";
    case ControllerType::Joystick: return "Joystick";
    case ControllerType::Custom: return "Custom";
    }
    // The numbering jumps from 2 to 20, so an int cast to the type, such as 5, can match no case
    // and ends here.
    return "Keyboard";
}

std::span<const KeyInfo> AllKeys() { return kKeys; }

// Spaces count in the comparison: "keypad 1" finds Keypad1, but "keypad1" does not.
std::optional<Key> KeyFromName(std::string_view name) {
    for (const KeyInfo& k : kKeys)
        if (SameIgnoringCase(k.name, name)) return k.key;
    return std::nullopt;
}

// The returned view points at a string literal, so it stays valid for the whole run.
std::string_view KeyName(Key key) {
    for (const KeyInfo& k : kKeys)
        if (k.key == key) return k.name;
    return "";
}

// "right" stands at index 3, and MouseButton::Right is 3 because Left starts at 1.
std::optional<MouseButton> MouseButtonFromName(std::string_view name) {
    const int i = IndexOfName(kMouseNames, name);
    if (i < 0) return std::nullopt;
    return static_cast<MouseButton>(i);
}

// The array is indexed without a range check, so the value must be below kMouseButtonCount; the
// pad name functions have the same precondition with their own counts.
std::string_view MouseButtonName(MouseButton button) { return kMouseNames[static_cast<size_t>(button)]; }

std::optional<PadButton> PadButtonFromName(std::string_view name) {
    const int i = IndexOfName(kPadButtonNames, name);
    if (i < 0) return std::nullopt;
    return static_cast<PadButton>(i);
}

std::string_view PadButtonName(PadButton button) { return kPadButtonNames[static_cast<size_t>(button)]; }

std::optional<PadAxis> PadAxisFromName(std::string_view name) {
    const int i = IndexOfName(kPadAxisNames, name);
    if (i < 0) return std::nullopt;
    return static_cast<PadAxis>(i);
}

std::string_view PadAxisName(PadAxis axis) { return kPadAxisNames[static_cast<size_t>(axis)]; }

} // namespace kt
