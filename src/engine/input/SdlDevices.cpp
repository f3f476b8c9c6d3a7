/*
 * Brings SDL's keyboard, mouse button and game controller events to the InputSystem in two stages.
 * Watch copies each input event into a list as SDL queues it, possibly on another thread, and Poll
 * later takes the whole list and passes it through Handle in order. Handle opens and closes pads
 * as they come and go, and turns the rest into Inject* calls. The mutex guards only that list; the
 * table of open pads is used outside it, by Poll, Rumble, start-up and shutdown.
 */
#include "engine/input/SdlDevices.h"

#include "engine/input/InputSystem.h"

#include <SDL.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace kt {

namespace {
constexpr Uint32 kSubsystems = SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER;

bool IsInputEvent(Uint32 type) {
    return type == SDL_KEYDOWN || type == SDL_KEYUP || type == SDL_MOUSEBUTTONDOWN ||
           type == SDL_MOUSEBUTTONUP || type == SDL_CONTROLLERDEVICEADDED ||
           type == SDL_CONTROLLERDEVICEREMOVED || type == SDL_CONTROLLERBUTTONDOWN ||
           type == SDL_CONTROLLERBUTTONUP || type == SDL_CONTROLLERAXISMOTION;
}
} // namespace

struct SdlDevices::State {
    explicit State(InputSystem& in) : input(in) {}

    InputSystem& input;
    bool pumpEvents = true;
    // Filled by the event watch, which SDL may call from the thread that queues an event.
    std::mutex mutex;
    std::vector<SDL_Event> watched;
    std::vector<std::pair<SDL_JoystickID, SDL_GameController*>> pads; // in the order they opened

    // Does no more than copy, because it may run on a foreign thread while the InputSystem is in
    // use. SDL ignores the return value of an event watch, so 0 does not drop the event from the
    // queue.
    static int Watch(void* userdata, SDL_Event* event) {
        auto* self = static_cast<State*>(userdata);
        if (IsInputEvent(event->type)) {
            std::lock_guard lock(self->mutex);
            self->watched.push_back(*event);
        }
        return 0;
    }

    SDL_GameController* Find(SDL_JoystickID id) const {
        for (const auto& [padId, pad] : pads)
            if (padId == id) return pad;
        return nullptr;
    }

    // Takes a device index, which SDL renumbers as devices come and go, so the pad is stored under
    // its instance id, which stays the same while it is connected.
    void Open(int deviceIndex) {
        if (!SDL_IsGameController(deviceIndex)) return;
        SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
        if (!pad) return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        if (Find(id)) { // already open (its added notice arrived after the start-up scan)
            // Opening a pad twice gives the same handle with a higher reference count, so this
            // close only undoes the second open.
            SDL_GameControllerClose(pad);
            return;
        }
        pads.emplace_back(id, pad);
        const char* name = SDL_GameControllerName(pad);
        input.InjectPadConnected(id, name ? name : "Game Controller");
    }

    void Close(SDL_JoystickID id) {
        const auto it = std::find_if(pads.begin(), pads.end(), [&](const auto& p) { return p.first == id; });
        if (it == pads.end()) return;
        SDL_GameControllerClose(it->second);
        pads.erase(it);
        input.InjectPadDisconnected(id);
    }

    void Handle(const SDL_Event& e) {
        switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeats are dropped so that a held key makes one press. Scancode 0 is SDL's
            // unknown key, and the upper bound keeps the code inside the per-key array.
            if (e.key.repeat == 0 && e.key.keysym.scancode > 0 && e.key.keysym.scancode < kScancodeCount)
                input.InjectKey(static_cast<Key>(e.key.keysym.scancode), e.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches also arrive as mouse clicks; the touch layout reports those through its controller.
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button > 0 &&
                e.button.button < kMouseButtonCount)
                input.InjectMouseButton(static_cast<MouseButton>(e.button.button),
                                        e.type == SDL_MOUSEBUTTONDOWN);
            break;
        // Here `which` is a device index; in the removal event below it is an instance id.
        case SDL_CONTROLLERDEVICEADDED: Open(e.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: Close(e.cdevice.which); break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (Find(e.cbutton.which) && e.cbutton.button < kPadButtonCount)
                input.InjectPadButton(e.cbutton.which, static_cast<PadButton>(e.cbutton.button),
                                      e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            // SDL's axis range is lopsided: 32767 gives exactly 1, but -32768 would give slightly
            // less than -1, hence the max.
            if (Find(e.caxis.which) && e.caxis.axis < kPadAxisCount)
                input.InjectPadAxis(e.caxis.which, static_cast<PadAxis>(e.caxis.axis),
                                    std::max(-1.0f, static_cast<float>(e.caxis.value) / 32767.0f));
            break;
        default: break;
        }
    }
};

Result<std::unique_ptr<SdlDevices>> SdlDevices::Start(InputSystem& input, bool pumpEvents) {
    if (SDL_InitSubSystem(kSubsystems) != 0)
        return LoadError{std::string("input: SDL game controllers did not start: ") + SDL_GetError()};
    auto state = std::make_unique<State>(input);
    state->pumpEvents = pumpEvents;
    // The watch keeps this raw pointer, so the State lives on the heap, where moving its owner
    // does not change its address. Watching before the scan means a pad plugged in between may be
    // found twice, which Open handles, but is not missed.
    SDL_AddEventWatch(&State::Watch, state.get());
    // Pads already connected were announced before the watch existed.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        state->Open(i);
    return std::unique_ptr<SdlDevices>(new SdlDevices(std::move(state)));
}

SdlDevices::SdlDevices(std::unique_ptr<State> state) : state_(std::move(state)) {}

SdlDevices::~SdlDevices() {
    // The watch goes first, so that SDL cannot call it with a State about to be freed. The pads
    // are closed while their subsystem is still running.
    SDL_DelEventWatch(&State::Watch, state_.get());
    for (const auto& [id, pad] : state_->pads)
        SDL_GameControllerClose(pad);
    SDL_QuitSubSystem(kSubsystems);
}

void SdlDevices::Poll() {
    // Must run before the lock below is taken: pumping calls Watch, which locks the same
    // non-recursive mutex.
    if (state_->pumpEvents) SDL_PumpEvents();
    SDL_FlushEvents(SDL_JOYAXISMOTION, SDL_FINGERDOWN - 1);
    std::vector<SDL_Event> events;
    {
        // Held only for the swap, so events queued while Handle runs can still be recorded; they
        // wait for the next Poll.
        std::lock_guard lock(state_->mutex);
        events.swap(state_->watched);
    }
    for (const SDL_Event& e : events)
        state_->Handle(e);
}

void SdlDevices::Rumble(int padId, float low, float high, double seconds) {
    SDL_GameController* pad = state_->Find(padId);
    if (!pad) return;
    const auto level = [](float v) {
        // Rounds to nearest: 0.5 gives 32768, and 1 gives 65535.5, cut to 65535, which still fits
        // in 16 bits.
        return static_cast<Uint16>(std::clamp(v, 0.0f, 1.0f) * 65535.0f + 0.5f);
    };
    // 0.25 s becomes 250 ms. The cap lies below the Uint32 maximum of about 4.29e9, since
    // converting a larger double would be undefined.
    const Uint32 ms = seconds > 0.0 ? static_cast<Uint32>(std::min(seconds * 1000.0 + 0.5, 4.0e9)) : 0;
    SDL_GameControllerRumble(pad, level(low), level(high), ms); // -1 where the pad has no rumble: ignored
}

} // namespace kt
