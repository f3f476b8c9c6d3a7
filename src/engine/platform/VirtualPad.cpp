/*
 * Creates a virtual SDL game controller and feeds it button and axis states, so they arrive as a
 * real pad's would. Attach adds the device, opens it and puts the triggers at rest; the destructor
 * closes and detaches it.
 */
#include "engine/platform/VirtualPad.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace kt {

namespace {
SDL_Joystick* Sdl(void* joystick) { return static_cast<SDL_Joystick*>(joystick); }
} // namespace

Result<std::unique_ptr<VirtualPad>> VirtualPad::Attach() {
    if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0)
        return LoadError{"virtual pad: SDL's joystick subsystem is not running"};
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, kPadAxisCount,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index < 0) return LoadError{std::string("virtual pad: SDL could not attach one: ") + SDL_GetError()};
    // Owned from here on, so if opening fails the early return still detaches the device through
    // the destructor.
    std::unique_ptr<VirtualPad> pad(new VirtualPad());
    pad->deviceIndex_ = index;
    pad->joystick_ = SDL_JoystickOpen(index);
    if (!pad->joystick_)
        return LoadError{std::string("virtual pad: SDL could not open it: ") + SDL_GetError()};
    // Triggers rest at 0, which SDL's full-range trigger axes read at their minimum.
    pad->SetAxis(PadAxis::LeftTrigger, 0.0f);
    pad->SetAxis(PadAxis::RightTrigger, 0.0f);
    return pad;
}

VirtualPad::~VirtualPad() {
    if (joystick_) {
        // The id must be read before closing, while the handle is still valid.
        const SDL_JoystickID id = SDL_JoystickInstanceID(Sdl(joystick_));
        SDL_JoystickClose(Sdl(joystick_));
        // The device index may have moved since; find ours by its instance id.
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                SDL_JoystickDetachVirtual(i);
                break;
            }
        return;
    }
    // Reached when the device was attached but never opened, so there is no instance id to search
    // by.
    if (deviceIndex_ >= 0) SDL_JoystickDetachVirtual(deviceIndex_);
}

void VirtualPad::SetButton(PadButton button, bool down) {
    // The enum value is used directly as the device's button index.
    SDL_JoystickSetVirtualButton(Sdl(joystick_), static_cast<int>(button), down ? SDL_PRESSED : SDL_RELEASED);
}

void VirtualPad::SetAxis(PadAxis axis, float value) {
    const bool trigger = axis == PadAxis::LeftTrigger || axis == PadAxis::RightTrigger;
    // Triggers are stretched from 0..1 to -1..1: a quarter pull, 0.25, becomes -0.5 and then
    // -16384 below.
    const float v = trigger ? std::clamp(value, 0.0f, 1.0f) * 2.0f - 1.0f : std::clamp(value, -1.0f, 1.0f);
    // A Sint16 reaches one step further below zero, so each sign has its own factor: -1 gives
    // -32768 and 1 gives 32767, without overflow.
    const auto raw = static_cast<Sint16>(std::lround(v < 0.0f ? v * 32768.0f : v * 32767.0f));
    SDL_JoystickSetVirtualAxis(Sdl(joystick_), static_cast<int>(axis), raw);
}

} // namespace kt
