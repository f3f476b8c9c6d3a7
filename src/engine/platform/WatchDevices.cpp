/*
 * Gathers input along two paths that meet in Poll. An SDL event watch notes key presses, pad
 * presses and wheel movement as they are queued, and Poll merges these notes with SDL's current
 * device state, then clears them. The query methods only read what the last Poll stored, so their
 * answers stay the same for a whole frame, and a second Poll in that frame would lose its presses.
 */
#include "engine/platform/WatchDevices.h"

#include <SDL.h>

#include <array>
#include <cmath>
#include <vector>

namespace kt {

namespace {
// Below this a stick reads 0: a resting stick's drift does not turn the camera.
constexpr float kDeadZone = 0.2f;
} // namespace

// Held and pressed arrays are results of the last Poll; the SinceLastPoll members are filled by
// Watch and emptied by the next Poll.
struct WatchDevices::State {
    std::array<bool, SDL_NUM_SCANCODES> held{}, pressed{};
    std::array<bool, SDL_CONTROLLER_BUTTON_MAX> padHeld{}, padPressed{};
    std::array<float, SDL_CONTROLLER_AXIS_MAX> axes{};
    std::vector<SDL_GameController*> pads;
    // Presses seen as SDL queued them: a press and release between two polls still counts.
    std::array<bool, SDL_NUM_SCANCODES> pressedSinceLastPoll{};
    std::array<bool, SDL_CONTROLLER_BUTTON_MAX> padPressedSinceLastPoll{};
    float wheelSinceLastPoll = 0.0f;
    bool gameControllerStarted = false;

    static int Watch(void* self, SDL_Event* e) {
        auto* state = static_cast<State*>(self);
        // Key repeats are left out, so a key held down counts as one press. The range check keeps
        // the scancode inside the array.
        if (e->type == SDL_KEYDOWN && !e->key.repeat && e->key.keysym.scancode < SDL_NUM_SCANCODES)
            state->pressedSinceLastPoll[e->key.keysym.scancode] = true;
        if (e->type == SDL_CONTROLLERBUTTONDOWN && e->cbutton.button < SDL_CONTROLLER_BUTTON_MAX)
            state->padPressedSinceLastPoll[e->cbutton.button] = true;
        if (e->type == SDL_MOUSEWHEEL)
            state->wheelSinceLastPoll +=
                e->wheel.preciseY != 0.0f ? e->wheel.preciseY : static_cast<float>(e->wheel.y);
        return 0;
    }
};

WatchDevices::WatchDevices() : state_(std::make_unique<State>()) {
    // If the subsystem does not start, no pad is opened and the keyboard and wheel still work.
    state_->gameControllerStarted = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    SDL_AddEventWatch(&State::Watch, state_.get());
}

WatchDevices::~WatchDevices() {
    // The watch holds a raw pointer to the state, so it goes before the state is freed; the pads
    // are closed while their subsystem still runs.
    SDL_DelEventWatch(&State::Watch, state_.get());
    for (SDL_GameController* pad : state_->pads)
        SDL_GameControllerClose(pad);
    if (state_->gameControllerStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void WatchDevices::Poll() {
    State& s = *state_;
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    for (int i = 0; i < SDL_NUM_SCANCODES; ++i) {
        const bool down = i < count && keys[i];
        // A tap that began and ended since the last poll has down false, but its note still makes
        // pressed true for this one poll.
        s.pressed[i] = (down && !s.held[i]) || s.pressedSinceLastPoll[i];
        s.held[i] = down;
        s.pressedSinceLastPoll[i] = false;
    }
    // Pads come and go: keep the attached ones, open the new ones.
    std::erase_if(s.pads, [](SDL_GameController* pad) {
        if (SDL_GameControllerGetAttached(pad)) return false;
        SDL_GameControllerClose(pad);
        return true;
    });
    if (s.gameControllerStarted) {
        SDL_GameControllerUpdate();
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (!SDL_IsGameController(i)) continue;
            // Device indices shift as pads come and go, so open pads are recognised by instance
            // id, which stays with a connection.
            const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
            bool open = false;
            for (SDL_GameController* pad : s.pads)
                open |= SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id;
            if (!open)
                if (SDL_GameController* pad = SDL_GameControllerOpen(i)) s.pads.push_back(pad);
        }
    }
    // The pad opened earliest among those still attached is read; without one, buttons read up and
    // axes 0.
    SDL_GameController* pad = s.pads.empty() ? nullptr : s.pads.front();
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
        const bool down = pad && SDL_GameControllerGetButton(pad, static_cast<SDL_GameControllerButton>(b));
        s.padPressed[b] = (down && !s.padHeld[b]) || s.padPressedSinceLastPoll[b];
        s.padHeld[b] = down;
        s.padPressedSinceLastPoll[b] = false;
    }
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) {
        const float v =
            pad ? SDL_GameControllerGetAxis(pad, static_cast<SDL_GameControllerAxis>(a)) / 32767.0f : 0.0f;
        const bool trigger = a == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
        const float clamped = std::fmax(-1.0f, std::fmin(1.0f, v));
        // The range beyond the dead zone is stretched back to 0..1, so the stick starts from 0
        // without a jump: 0.6 gives (0.6 - 0.2) / 0.8 = 0.5. Triggers have no dead zone.
        s.axes[a] = trigger ? std::fmax(0.0f, clamped)
                    : std::fabs(clamped) < kDeadZone
                        ? 0.0f
                        : std::copysign((std::fabs(clamped) - kDeadZone) / (1.0f - kDeadZone), clamped);
    }
    wheel_ = s.wheelSinceLastPoll;
    s.wheelSinceLastPoll = 0.0f;
}

// Key values serve directly as SDL scancodes here; one outside the array reads as not held.
bool WatchDevices::KeyHeld(Key key) const {
    const int i = static_cast<int>(key);
    return i >= 0 && i < SDL_NUM_SCANCODES && state_->held[i];
}

bool WatchDevices::KeyPressed(Key key) const {
    const int i = static_cast<int>(key);
    return i >= 0 && i < SDL_NUM_SCANCODES && state_->pressed[i];
}

bool WatchDevices::PadPressed(PadButton button) const {
    const int i = static_cast<int>(button);
    return i >= 0 && i < SDL_CONTROLLER_BUTTON_MAX && state_->padPressed[i];
}

float WatchDevices::PadAxis(kt::PadAxis axis) const {
    const int i = static_cast<int>(axis);
    return i >= 0 && i < SDL_CONTROLLER_AXIS_MAX ? state_->axes[i] : 0.0f;
}

} // namespace kt
