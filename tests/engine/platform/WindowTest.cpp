// The window's own event handling, on SDL's offscreen video driver (no X server needed): pointer ids and
// positions, touch emulation, navigation keys, full screen and close requests.
#include "engine/platform/Window.h"
#include "engine/platform/PointerSink.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace kt {
namespace {

// "key 40" (Return's scancode), "pad 0" (the south button), "none".
std::string Source(PressSource source) {
    switch (source.kind) {
    case PressSource::Kind::Key: return "key " + std::to_string(source.code);
    case PressSource::Kind::PadButton: return "pad " + std::to_string(source.code);
    // No default case, so a compiler that checks enum switches can point out a kind added later.
    // None, and a value outside the enumerators, falls through to the shared return below.
    case PressSource::Kind::None: break;
    }
    return "none";
}

// Turns every call into one line of text in arrival order, so a single vector comparison catches
// wrong values, wrong order, and missing or extra calls alike.
class RecordingSink : public PointerSink {
public:
    void PointerDown(int id, glm::vec2 at) override { Add("down", id, at); }
    void PointerMove(int id, glm::vec2 at) override { Add("move", id, at); }
    void PointerUp(int id, glm::vec2 at) override { Add("up", id, at); }
    void Navigate(int dx, int dy) override {
        calls.push_back("nav " + std::to_string(dx) + " " + std::to_string(dy));
    }
    void Submit(PressSource source) override { calls.push_back("submit " + Source(source)); }
    void Cancel(PressSource source) override { calls.push_back("cancel " + Source(source)); }
    std::vector<std::string> calls;

private:
    // The casts cut positions to whole pixels, so expected texts read "10,20". A difference of
    // less than a pixel can go unnoticed.
    void Add(const char* what, int id, glm::vec2 at) {
        calls.push_back(std::string(what) + " " + std::to_string(id) + " " +
                        std::to_string(static_cast<int>(at.x)) + "," +
                        std::to_string(static_cast<int>(at.y)));
    }
};

// Motion and button events are separate members of SDL's event union, so x and y must go into the
// one that matches the type. Any type but motion is filled in as a left button event.
void PushMouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    SDL_PushEvent(&e);
}

// SDL gives finger positions as fractions of the window, 0 to 1. In a 1280 by 720 window, 0.25,
// 0.25 is pixel 320,180.
void PushFinger(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    SDL_PushEvent(&e);
}

void PushKey(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    // The sink reports a key by its scancode, so the keycode alone is not enough: Return must
    // carry 40 to come out as "submit key 40".
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

// The type decides what which means: an axis for axis motion, otherwise a button. The value is
// used for an axis only.
void PushPad(Uint32 type, Uint8 which, Sint16 value = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_CONTROLLERAXISMOTION) {
        e.caxis.axis = which;
        e.caxis.value = value;
    } else {
        e.cbutton.button = which;
    }
    SDL_PushEvent(&e);
}

class WindowEvents : public ::testing::Test {
protected:
    // SDL reads this variable when its video starts, so it has to be set before a test opens its
    // window.
    void SetUp() override {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        // Copied into a string because setenv may invalidate the pointer getenv returned.
        saved_ = driver ? driver : "";
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    void TearDown() override {
        if (saved_.empty())
            unsetenv("SDL_VIDEODRIVER");
        else
            setenv("SDL_VIDEODRIVER", saved_.c_str(), 1);
        // The test's own window is a local, so it is already destroyed here. Shutting SDL down
        // makes the next test start video afresh and drops events still queued.
        SDL_Quit();
    }
    // ASSERT macros return without a value and cannot be used in this function. A failure is
    // recorded here instead, and the caller must stop on the null pointer.
    std::unique_ptr<Window> Open(bool mouseIsFinger) {
        WindowOptions options;
        options.size = {1280, 720};
        options.mouseIsFinger = mouseIsFinger;
        auto window = Window::Open(options);
        if (!window) {
            ADD_FAILURE() << window.error().message;
            return nullptr;
        }
        // A unique_ptr cannot be copied, so it is moved out of the result.
        return std::move(window).value();
    }

private:
    std::string saved_;
};

TEST_F(WindowEvents, PointersGetIdsAsTouchesAndDrawablePixels) {
    struct Case {
        const char* what;
        bool mouseIsFinger;
        std::vector<std::string> expected;
    };
    // With a separate mouse, the mouse is -1 and the fingers get 0 and 1. As a finger, the mouse
    // takes 0 on its press, its hover vanishes, and the fingers get 1 and 2. In both cases finger
    // 103 ends up with 0, freed by finger 101 in the first and by the mouse in the second.
    for (const Case& c : {Case{"mouse",
                               false,
                               {"move -1 10,20", "down -1 10,20", "down 0 640,360", "down 1 320,180",
                                "up -1 12,22", "up 0 640,360", "down 0 0,0"}},
                          Case{"mouse as a finger",
                               true,
                               {"down 0 10,20", "down 1 640,360", "down 2 320,180", "up 0 12,22",
                                "up 1 640,360", "down 0 0,0"}}}) {
        SCOPED_TRACE(c.what);
        auto window = Open(c.mouseIsFinger);
        ASSERT_TRUE(window);
        // The expected finger pixels are fractions of this size, so a different drawable size
        // would make the list below wrong.
        EXPECT_EQ(window->drawableSize(), glm::ivec2(1280, 720));
        RecordingSink sink;
        PushMouse(SDL_MOUSEMOTION, 10, 20); // hover: no finger is down
        PushMouse(SDL_MOUSEBUTTONDOWN, 10, 20);
        PushFinger(SDL_FINGERDOWN, 101, 0.5f, 0.5f);
        PushFinger(SDL_FINGERDOWN, 102, 0.25f, 0.25f);
        PushMouse(SDL_MOUSEBUTTONUP, 12, 22);
        PushFinger(SDL_FINGERUP, 101, 0.5f, 0.5f);
        PushFinger(SDL_FINGERDOWN, 103, 0.0f, 0.0f); // takes the lowest free id
        window->PumpEvents(&sink);
        EXPECT_EQ(sink.calls, c.expected);
    }
}

TEST_F(WindowEvents, KeysNavigateToggleFullScreenAndCloseRequestsEndTheGame) {
    auto window = Open(false);
    ASSERT_TRUE(window);
    RecordingSink sink;
    PushKey(SDLK_LEFT);
    PushKey(SDLK_UP);
    PushKey(SDLK_RETURN);
    PushKey(SDLK_ESCAPE);
    PushKey(SDLK_RETURN, KMOD_LALT); // full screen, not a submit
    window->PumpEvents(&sink);
    // Up is +1 in dy. Four calls for five keys show that Return with Alt reached the window but
    // not the sink.
    EXPECT_EQ(sink.calls,
              (std::vector<std::string>{"nav -1 0", "nav 0 1", "submit key 40", "cancel key 41"}));
    EXPECT_TRUE(window->fullscreen());
    // Leaves the full screen that Alt and Return turned on.
    PushKey(SDLK_F11);
    window->PumpEvents(nullptr); // with no sink the input is dropped, the window's own keys still work
    EXPECT_FALSE(window->fullscreen());
    // Checked before the quit event, so that none of the keys above, Escape included, can be what
    // requests the close.
    EXPECT_FALSE(window->closeRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    window->PumpEvents(nullptr);
    EXPECT_TRUE(window->closeRequested());
}

TEST_F(WindowEvents, PadButtonsSubmitAndCancelAndTheLeftStickStepsWithRepeats) {
    auto window = Open(false);
    ASSERT_TRUE(window);
    RecordingSink sink;
    const auto pump = [&] {
        // Cleared first, so each result holds the calls of that pump alone.
        sink.calls.clear();
        window->PumpEvents(&sink);
        return sink.calls;
    };
    using Calls = std::vector<std::string>;
    PushPad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A);
    PushPad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(pump(), (Calls{"submit pad 0", "cancel pad 1"}));
    // SDL's vertical stick axis is negative upwards and runs to -32768, so this is about 0.79 of
    // the way, and it arrives as dy +1.
    PushPad(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLER_AXIS_LEFTY, -26000); // up, past half way
    EXPECT_EQ(pump(), Calls{"nav 0 1"});
    EXPECT_EQ(pump(), Calls{}); // held: no repeat before 0.4 s
    // Repeats run on real time, so the test has to wait: 450 ms passes the first delay of 0.4 s,
    // and 170 ms further down passes the 0.15 s between later repeats.
    SDL_Delay(450);
    EXPECT_EQ(pump(), Calls{"nav 0 1"});
    EXPECT_EQ(pump(), Calls{});
    SDL_Delay(170);
    EXPECT_EQ(pump(), Calls{"nav 0 1"}); // then every 0.15 s
    // Turning to the right is a new direction: a step at once. Back inside half way: nothing.
    PushPad(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLER_AXIS_LEFTY, 0);
    // Both axis events are handled in one pump, and only the new direction may produce a step.
    PushPad(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLER_AXIS_LEFTX, 30000);
    EXPECT_EQ(pump(), Calls{"nav 1 0"});
    PushPad(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLER_AXIS_LEFTX, 15000);
    EXPECT_EQ(pump(), Calls{});
    // Longer than the first repeat delay, so a stick still taken as held at 15000, about 0.46 of
    // its range, would step here.
    SDL_Delay(450);
    EXPECT_EQ(pump(), Calls{});
}

} // namespace
} // namespace kt
