// Where the window sends pointer and menu-navigation input: the interface layer implements it.
//
// The window translates SDL's mouse, finger, key and pad events into these calls between frames, before
// Engine::Frame, so the interface sees them at the start of the frame like every other device. Positions
// are pixels of the drawable (high-DPI aware), origin top-left, y down.
//
// Pointer ids: the mouse is kMousePointerId; fingers are 0, 1, 2, ... (the lowest id free when the finger
// went down). With touch emulation (`kickturn --touch`) the mouse's left button is finger 0, and the
// mouse moving with the button up is not reported, as no finger is down.
//
// Submit and Cancel carry the key or pad button that made them, so that the interface can keep a press
// it uses from the actions bound to the same key or button (InputSystem::ClaimPress).
#pragma once

#include "engine/input/Devices.h"

#include <glm/vec2.hpp>

namespace kt {

inline constexpr int kMousePointerId = -1;

class PointerSink {
public:
    virtual ~PointerSink() = default;
    virtual void PointerDown(int pointerId, glm::vec2 screenPixelsTopLeft) = 0;
    virtual void PointerMove(int pointerId, glm::vec2 screenPixelsTopLeft) = 0;
    virtual void PointerUp(int pointerId, glm::vec2 screenPixelsTopLeft) = 0;
    // Arrow keys, the pad's d-pad and its left stick: dx +1 right, dy +1 up.
    virtual void Navigate(int dx, int dy) = 0;
    // Return / keypad Enter / the pad's south button.
    virtual void Submit(PressSource source) = 0;
    // Escape / the pad's east button.
    virtual void Cancel(PressSource source) = 0;
};

} // namespace kt
