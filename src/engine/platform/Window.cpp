/*
 * Creates the window and its GL context, then turns SDL's events into window state and calls on a
 * PointerSink. Mouse, touch and keyboard events come from SDL's queue, while pad buttons and the
 * left stick are copied by an event watch into Impl under a mutex. PumpEvents drains the queue
 * first and then takes what the watch collected. Pointer positions are converted to drawable
 * pixels on the way, using the two sizes that RefreshSize keeps up to date.
 */
#include "engine/platform/Window.h"

#include "engine/platform/SystemAllocations.h"

#include "engine/platform/BackendLog.h"
#include "engine/platform/PointerSink.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace kt {

namespace {

// One context request for Open to try: the SDL profile mask and version to ask for, and the name
// used in messages.
struct Profile {
    const char* name;
    int mask, major, minor;
    bool gles;
};
constexpr Profile kDesktop{"OpenGL 3.3 core", SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false};
constexpr Profile kGles{"OpenGL ES 3.0", SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true};

// The left stick navigates menus as the d-pad does: a step past this deflection, repeating while held
// as a held arrow key does.
constexpr float kStickStep = 0.5f;
constexpr Uint64 kStickFirstRepeatMs = 400;
constexpr Uint64 kStickRepeatMs = 150;

// glGetString returns null when it fails, for instance with no current context, and a std::string
// must not be built from null.
const char* GlString(GLenum name) {
    const auto* s = reinterpret_cast<const char*>(glGetString(name));
    return s ? s : "?";
}

} // namespace

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::map<SDL_FingerID, int> fingers; // SDL's finger -> our pointer id
    // True while the left mouse button stands for finger 0; real fingers then get ids from 1
    // upwards.
    bool mouseFingerDown = false;

    // Pad buttons and left-stick moves for menu navigation, copied as SDL queues them: the input layer
    // drops pad events from the queue when it reads devices, so the window cannot wait to find them there.
    std::mutex mutex;
    // Presses in the order they came, kept until PumpEvents takes them all.
    std::vector<Uint8> padButtons;
    glm::vec2 stick{0.0f}; // the left stick, x right, y down (SDL's), of the pad that moved it last
    // SDL calls an event watch on whichever thread queues the event, so everything shared with
    // PumpEvents is touched under the mutex. SDL ignores the value a watch returns.
    static int Watch(void* userdata, SDL_Event* event) {
        auto* self = static_cast<Impl*>(userdata);
        if (event->type == SDL_CONTROLLERBUTTONDOWN) {
            std::lock_guard lock(self->mutex);
            self->padButtons.push_back(event->cbutton.button);
        } else if (event->type == SDL_CONTROLLERAXISMOTION &&
                   (event->caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ||
                    event->caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)) {
            std::lock_guard lock(self->mutex);
            // SDL's axis runs from -32768 to 32767, so the lowest value would come out just below
            // -1 without the limit.
            const float v = std::max(-1.0f, static_cast<float>(event->caxis.value) / 32767.0f);
            (event->caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ? self->stick.x : self->stick.y) = v;
        } else if (event->type == SDL_CONTROLLERDEVICEREMOVED) {
            std::lock_guard lock(self->mutex);
            self->stick = glm::vec2(0.0f); // a pad unplugged while its stick is pushed stops stepping
        }
        return 0;
    }

    // The stick as menu steps: a step when it passes kStickStep towards a direction, repeated while it
    // stays there, first after kStickFirstRepeatMs and then every kStickRepeatMs.
    glm::ivec2 stickDirection{0, 0};
    Uint64 nextRepeatMs = 0;
    glm::ivec2 StickStep(glm::vec2 at, Uint64 nowMs) {
        glm::ivec2 direction{0, 0};
        if (std::max(std::abs(at.x), std::abs(at.y)) > kStickStep) {
            // Only the stronger axis counts, so a diagonal gives one step and not two: (0.6,
            // -0.55) steps right. An exact tie goes to the horizontal.
            if (std::abs(at.x) >= std::abs(at.y))
                direction.x = at.x > 0.0f ? 1 : -1;
            else
                direction.y = at.y < 0.0f ? 1 : -1; // SDL's y grows downwards; a step up is +1
        }
        if (direction == glm::ivec2(0, 0)) {
            // Forgetting the direction at rest lets the next push step at once, even towards the
            // same side.
            stickDirection = direction;
            return direction;
        }
        // A new direction steps immediately and restarts the long delay, also when the stick
        // swings over without passing through the centre. Pushed at 1000 ms, it steps then, at
        // 1400 and at 1550 if polled at those times.
        if (direction != stickDirection) {
            stickDirection = direction;
            nextRepeatMs = nowMs + kStickFirstRepeatMs;
            return direction;
        }
        if (nowMs < nextRepeatMs) return {0, 0};
        // Advancing from the due time and not from now keeps the rhythm even when frames arrive a
        // little late.
        nextRepeatMs += kStickRepeatMs;
        if (nextRepeatMs <= nowMs) nextRepeatMs = nowMs + kStickRepeatMs; // after a long stall, one step
        return direction;
    }

    // The lowest pointer id no finger holds.
    int FreeFingerId(bool zeroTaken) const {
        // Ids of lifted fingers are reused: with 0 and 2 held the next is 1. The loop ends because
        // only finitely many fingers are held.
        for (int id = zeroTaken ? 1 : 0;; ++id)
            if (std::none_of(fingers.begin(), fingers.end(), [id](const auto& f) { return f.second == id; }))
                return id;
    }
};

Result<std::unique_ptr<Window>> Window::Open(const WindowOptions& options) {
    const SystemAllocations systemAllocations;
    const std::string noDisplay = "window: no display to open a window on (";
    const std::string remedy =
        "). Run under a desktop session, under xvfb-run, or with SDL_VIDEODRIVER=offscreen.";
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return LoadError{noDisplay + SDL_GetError() + remedy};
    // Finding no display, SDL falls back to its offscreen driver: a window nobody sees. That is only
    // wanted when asked for by name.
    if (const char* driver = SDL_GetCurrentVideoDriver();
        driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        // SDL hints also read the environment variable of the same name. The substring search
        // accepts a list, so "x11,offscreen" counts as asking for offscreen.
        const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
        if (!asked || std::strstr(asked, driver) == nullptr) {
            // No Window exists yet to undo the SDL_InitSubSystem above, so it is undone here.
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return LoadError{noDisplay + "none found; SDL offers only its " + driver + " driver" + remedy};
        }
    }
    std::unique_ptr<Window> self(new Window());
    self->impl_ = std::make_unique<Impl>();
    self->mouseIsFinger_ = options.mouseIsFinger;
    Impl& impl = *self->impl_;

    const char* forced = std::getenv("KICKTURN_GL");
    const bool desktop = options.tryDesktopGl && !(forced && std::strcmp(forced, "es") == 0);
    std::vector<Profile> profiles;
    if (desktop) profiles.push_back(kDesktop);
    // OpenGL ES is in the list whatever the options say, and last, so it is either the fallback or
    // the only attempt.
    profiles.push_back(kGles);
    std::string failures;
    for (const Profile& profile : profiles) {
        // Attributes are global to SDL and outlive an attempt; each profile starts from the
        // defaults.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile.mask);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, profile.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, profile.minor);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        // A fresh window per attempt: on X11 an ES context may need another visual than the first try's.
        impl.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       std::max(1, options.size.x), std::max(1, options.size.y),
                                       SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (impl.window) impl.context = SDL_GL_CreateContext(impl.window);
        if (impl.context) {
            self->gles_ = profile.gles;
            if (!failures.empty())
                BackendLog::Warning("window: ", failures, "; running on ", profile.name, " instead");
            break;
        }
        // The error text is taken before the window is destroyed, since later SDL calls may
        // replace it.
        failures += (failures.empty() ? "" : "; ") + std::string(profile.name) + " is not available (" +
                    SDL_GetError() + ")";
        if (impl.window) SDL_DestroyWindow(impl.window);
        impl.window = nullptr;
    }
    if (!impl.context) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return LoadError{
            "window: no OpenGL context: " + failures +
            ". The game needs OpenGL 3.3 core or OpenGL ES 3.0 (Mesa's llvmpipe provides both)."};
    }
    // The swap interval and the GL strings below both belong to the current context, so this comes
    // before them.
    SDL_GL_MakeCurrent(impl.window, impl.context);
    self->vsync_ = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!self->vsync_) SDL_GL_SetSwapInterval(0);
    // An ES version string already begins with "OpenGL ES"; a desktop one begins with the number
    // and needs the prefix.
    self->description_ =
        std::string(self->gles_ ? "" : "OpenGL ") + GlString(GL_VERSION) + " on " + GlString(GL_RENDERER);
    // The watch keeps this address. Impl lives on the heap and is owned by the Window, so the
    // address holds until the destructor removes the watch.
    SDL_AddEventWatch(&Impl::Watch, &impl);
    self->RefreshSize();
    BackendLog::Info("window: ", self->windowSize_.x, "x", self->windowSize_.y, " (drawable ",
                     self->drawable_.x, "x", self->drawable_.y, "), ", self->description_, ", vsync ",
                     self->vsync_ ? "on" : (options.vsync ? "not available: the game paces itself" : "off"));
    return self;
}

// The watch goes first because it writes into impl_, and the context goes before the window it was
// created for.
Window::~Window() {
    if (!impl_) return;
    SDL_DelEventWatch(&Impl::Watch, impl_.get());
    if (impl_->context) SDL_GL_DeleteContext(impl_->context);
    if (impl_->window) SDL_DestroyWindow(impl_->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Both sizes are read together because ToDrawable scales by their ratio; a stale one would
// misplace the pointer.
void Window::RefreshSize() {
    SDL_GL_GetDrawableSize(impl_->window, &drawable_.x, &drawable_.y);
    SDL_GetWindowSize(impl_->window, &windowSize_.x, &windowSize_.y);
}

// In a 1280 wide window with a 2560 wide drawable, x = 100 becomes 200. A window size of 0 uses a
// scale of 1 and avoids dividing by zero.
glm::vec2 Window::ToDrawable(float windowX, float windowY) const {
    const float sx =
        windowSize_.x > 0 ? static_cast<float>(drawable_.x) / static_cast<float>(windowSize_.x) : 1.0f;
    const float sy =
        windowSize_.y > 0 ? static_cast<float>(drawable_.y) / static_cast<float>(windowSize_.y) : 1.0f;
    return {windowX * sx, windowY * sy};
}

// A failed query and a rate SDL leaves unspecified both come out as 0.
int Window::refreshRate() const {
    SDL_DisplayMode mode{};
    return SDL_GetWindowDisplayMode(impl_->window, &mode) == 0 ? mode.refresh_rate : 0;
}

void Window::SetFullscreen(bool on) {
    // The desktop variant covers the screen at the desktop's own resolution and leaves the display
    // mode alone.
    if (SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        BackendLog::Warning("window: full screen could not be ", on ? "entered" : "left", ": ",
                            SDL_GetError());
        return;
    }
    // Set only after SDL agreed, so after a failure the next toggle tries the same change again.
    fullscreen_ = on;
    RefreshSize();
}

// Without a sink the window's own events are still handled, touches stay tracked and pad input is
// still drained, so nothing old reaches a sink passed later.
void Window::PumpEvents(PointerSink* sink) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: closeRequested_ = true; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                closeRequested_ = true;
            else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                     e.window.event == SDL_WINDOWEVENT_RESIZED ||
                     e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED)
                RefreshSize();
            break;
        case SDL_KEYDOWN: {
            // Menu keys are matched by keycode, which follows the keyboard layout, while the
            // PressSource carries the scancode, the numbering that Key is cast from.
            const SDL_Keycode key = e.key.keysym.sym;
            const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
            // Ignoring repeats stops a held F11 from flipping back and forth. Leaving the case
            // here also keeps Alt+Enter from counting as a Submit.
            if (e.key.repeat == 0 && (key == SDLK_F11 || (enter && (e.key.keysym.mod & KMOD_ALT)))) {
                SetFullscreen(!fullscreen_);
                break;
            }
            if (!sink) break;
            // Arrows repeat while held, as menus expect; the other keys count once.
            if (key == SDLK_LEFT)
                sink->Navigate(-1, 0);
            else if (key == SDLK_RIGHT)
                sink->Navigate(1, 0);
            else if (key == SDLK_UP)
                sink->Navigate(0, 1);
            else if (key == SDLK_DOWN)
                sink->Navigate(0, -1);
            else if (e.key.repeat == 0 && enter)
                sink->Submit(PressSource::OfKey(static_cast<Key>(e.key.keysym.scancode)));
            else if (e.key.repeat == 0 && key == SDLK_ESCAPE)
                sink->Cancel(PressSource::OfKey(static_cast<Key>(e.key.keysym.scancode)));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Clicks SDL makes up from touches are skipped: the fingers themselves are reported.
            if (!sink || e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            const glm::vec2 at = ToDrawable(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (!mouseIsFinger_) {
                down ? sink->PointerDown(kMousePointerId, at) : sink->PointerUp(kMousePointerId, at);
            } else if (down) {
                // Finger 0 may be a real finger already; the mouse then waits for it to lift.
                if (impl_->mouseFingerDown || impl_->FreeFingerId(false) != 0) break;
                impl_->mouseFingerDown = true;
                sink->PointerDown(0, at);
            } else if (impl_->mouseFingerDown) {
                // Only a press that took finger 0 is released; one refused because a real finger
                // held 0 ends without a PointerUp.
                impl_->mouseFingerDown = false;
                sink->PointerUp(0, at);
            }
            break;
        }
        case SDL_MOUSEMOTION:
            if (!sink || e.motion.which == SDL_TOUCH_MOUSEID) break;
            // A real mouse reports movement with no button down; as a finger it moves only while
            // pressed, since a finger does not hover.
            if (!mouseIsFinger_)
                sink->PointerMove(kMousePointerId,
                                  ToDrawable(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            else if (impl_->mouseFingerDown)
                sink->PointerMove(0,
                                  ToDrawable(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives touch positions as fractions of the window, so they scale by the drawable
            // size directly: 0.5 on a 2560 wide drawable is 1280.
            const glm::vec2 at{e.tfinger.x * static_cast<float>(drawable_.x),
                               e.tfinger.y * static_cast<float>(drawable_.y)};
            auto it = impl_->fingers.find(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                if (it != impl_->fingers.end()) break; // a repeated down of a finger already down
                // Finger 0 is the mouse's while it emulates a pressed finger.
                const int id = impl_->FreeFingerId(mouseIsFinger_ && impl_->mouseFingerDown);
                impl_->fingers[e.tfinger.fingerId] = id;
                if (sink) sink->PointerDown(id, at);
            } else if (it != impl_->fingers.end()) {
                if (sink)
                    (e.type == SDL_FINGERMOTION ? sink->PointerMove(it->second, at)
                                                : sink->PointerUp(it->second, at));
                // The id is freed even when no sink heard the release; otherwise it would stay
                // taken.
                if (e.type == SDL_FINGERUP) impl_->fingers.erase(it);
            }
            break;
        }
        default: break;
        }
    }
    std::vector<Uint8> buttons;
    glm::vec2 stick;
    {
        // Only the copying happens under the lock. The sink is called after it is released, so a
        // sink that makes SDL queue a pad event cannot block on this mutex in Watch.
        std::lock_guard lock(impl_->mutex);
        buttons.swap(impl_->padButtons);
        stick = impl_->stick;
    }
    // Runs before the sink check so that the repeat timing follows the stick in frames without a
    // sink too.
    const glm::ivec2 step = impl_->StickStep(stick, SDL_GetTicks64());
    if (!sink) return;
    if (step != glm::ivec2(0, 0)) sink->Navigate(step.x, step.y);
    // Each recorded press counts once; unlike the stick, a held d-pad button does not repeat.
    for (Uint8 button : buttons) {
        switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: sink->Navigate(-1, 0); break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: sink->Navigate(1, 0); break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: sink->Navigate(0, 1); break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: sink->Navigate(0, -1); break;
        case SDL_CONTROLLER_BUTTON_A: sink->Submit(PressSource::OfPadButton(PadButton::A)); break;
        case SDL_CONTROLLER_BUTTON_B: sink->Cancel(PressSource::OfPadButton(PadButton::B)); break;
        default: break;
        }
    }
}

void Window::Swap() { SDL_GL_SwapWindow(impl_->window); }

} // namespace kt
