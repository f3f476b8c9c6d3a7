// Devices behind the actions: the default bindings of keyboard, pad and touch controls, the last active
// controller, connections, vibration, unknown names, and the SDL back end on a virtual pad.
#include "TestEngine.h"

#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/services/Log.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

namespace kt {
namespace {

using Feed = std::function<void(InputSystem&)>;

// The button actions held now.
std::set<std::string> HeldActions(InputSystem& input) {
    // A set, so that a comparison does not depend on the order in which the map declares its
    // actions.
    std::set<std::string> held;
    // Walks the loaded map rather than a list of expected names, so an action that is held
    // unexpectedly shows up too. Axes are left out because GetButton is asked.
    for (const ActionDefinition& a : input.actionMap().actions())
        if (a.kind == ActionKind::Button && input.GetPlayer(0).GetButton(a.name)) held.insert(a.name);
    return held;
}

// The order of the members matters: the engine has to exist before the two references are taken
// from it. Each test gets a new fixture and with it a new engine, so keys held or pads connected
// in one test do not reach the next.
class InputDevices : public ::testing::Test {
protected:
    Engine engine{test::Options()};
    InputSystem& input = engine.Service<InputSystem>();
    Player& player = Input::GetPlayer("Default");
};

TEST_F(InputDevices, DefaultBindingsDriveTheirActions) {
    // Any id will do as long as the connection and the later events agree on it. Being constexpr,
    // it can be used inside lambdas that capture nothing, such as the left stick's below.
    constexpr int kPad = 4;
    input.InjectPadConnected(kPad, "Test Pad");
    CustomController& touch = Input::GetCustomController(0);
    struct Case {
        const char* what;
        Feed press, release;
        std::set<std::string> held;
    };
    // Returns the press and the release together, so that a row of the table cannot undo a
    // different key from the one it pressed.
    const auto key = [](Key k) {
        return std::pair<Feed, Feed>{[=](InputSystem& in) { in.InjectKey(k, true); },
                                     [=](InputSystem& in) { in.InjectKey(k, false); }};
    };
    const auto pad = [](PadButton b) {
        return std::pair<Feed, Feed>{[=](InputSystem& in) { in.InjectPadButton(kPad, b, true); },
                                     [=](InputSystem& in) { in.InjectPadButton(kPad, b, false); }};
    };
    // Sets both axes on the press and recentres both on the release, so nothing of one stick row
    // remains for the next.
    const auto rightStick = [](float x, float y) {
        return std::pair<Feed, Feed>{[=](InputSystem& in) {
                                         in.InjectPadAxis(kPad, PadAxis::RightX, x);
                                         in.InjectPadAxis(kPad, PadAxis::RightY, y);
                                     },
                                     [=](InputSystem& in) {
                                         in.InjectPadAxis(kPad, PadAxis::RightX, 0.0f);
                                         in.InjectPadAxis(kPad, PadAxis::RightY, 0.0f);
                                     }};
    };
    // The vector is captured by value because the parameter is gone when the feed runs; the
    // controller outlives the table and is captured by reference. These feeds act on the
    // controller directly and ignore the InputSystem they are given.
    const auto trickStick = [&](glm::vec2 v) {
        return std::pair<Feed, Feed>{[&, v](InputSystem&) { touch.SetAxis2D("TrickStick", v); },
                                     [&](InputSystem&) {
                                         touch.SetAxis2D("TrickStick", {0.0f, 0.0f});
                                     }};
    };
    const auto touchButton = [&](const char* name) {
        return std::pair<Feed, Feed>{[&, name](InputSystem&) { touch.SetButton(name, true); },
                                     [&, name](InputSystem&) { touch.SetButton(name, false); }};
    };
    const auto make = [](const char* what, std::pair<Feed, Feed> feeds, std::set<std::string> held) {
        return Case{what, feeds.first, feeds.second, std::move(held)};
    };
    // A stick direction counts beyond 0.5 and not at it: 0.5 holds nothing, while -0.51 gives
    // Trick Down. The two sticks have opposite vertical signs: -0.6 is up on the pad, 0.6 is up on
    // the touch stick. A diagonal such as (0.8, 0.8) holds both of its directions. An empty set
    // states that the control drives no button action.
    const Case cases[] = {
        make("Space", key(Key::Space), {"Drop In", "Pump"}),
        make("I", key(Key::I), {"Trick Up"}),
        make("J", key(Key::J), {"Trick Left"}),
        make("K", key(Key::K), {"Trick Down"}),
        make("L", key(Key::L), {"Trick Right"}),
        make("E", key(Key::E), {"Grind"}),
        make("Q", key(Key::Q), {"Transfer"}),
        make("Backspace", key(Key::Backspace), {"Reset"}),
        make("Escape", key(Key::Escape), {"Back To Menu"}),
        make("Return", key(Key::Return), {"Menu Apply"}),
        make("Tab", key(Key::Tab), {"Toggle Settings"}),
        make("N", key(Key::N), {"Next Character"}),
        make("T (developer key)", key(Key::T), {}),
        make("pad a", pad(PadButton::A), {"Drop In", "Pump", "Menu Apply"}),
        make("pad x", pad(PadButton::X), {"Next Character"}),
        make("pad y", pad(PadButton::Y), {"Reset"}),
        make("pad start", pad(PadButton::Start), {"Toggle Settings"}),
        make("pad back", pad(PadButton::Back), {"Back To Menu"}),
        make("pad right shoulder", pad(PadButton::RightShoulder), {"Grind"}),
        make("pad left shoulder", pad(PadButton::LeftShoulder), {"Transfer"}),
        make("right stick up (y grows downwards)", rightStick(0.0f, -0.6f), {"Trick Up"}),
        make("right stick down", rightStick(0.0f, 0.6f), {"Trick Down"}),
        make("right stick left", rightStick(-0.6f, 0.0f), {"Trick Left"}),
        make("right stick right", rightStick(0.6f, 0.0f), {"Trick Right"}),
        make("right stick at the threshold", rightStick(0.5f, -0.5f), {}),
        make("touch A", touchButton("A"), {"Drop In", "Pump"}),
        make("touch B (unbound)", touchButton("B"), {}),
        make("trick stick up", trickStick({0.0f, 0.6f}), {"Trick Up"}),
        make("trick stick down", trickStick({0.0f, -0.51f}), {"Trick Down"}),
        make("trick stick left", trickStick({-0.7f, 0.0f}), {"Trick Left"}),
        make("trick stick up and right", trickStick({0.8f, 0.8f}), {"Trick Up", "Trick Right"}),
        make("trick stick at the threshold", trickStick({0.5f, 0.0f}), {}),
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.press(input);
        engine.Frame(0.02);
        // The whole set is compared, so a missing action, an extra one and one left over from an
        // earlier row all fail.
        EXPECT_EQ(HeldActions(input), c.held);
        for (const std::string& action : c.held)
            EXPECT_TRUE(player.GetButtonDown(action)) << action;
        // The release gets a frame of its own, because the up edge is checked in it and the next
        // row must start with nothing held.
        c.release(input);
        engine.Frame(0.02);
        EXPECT_EQ(HeldActions(input), std::set<std::string>{});
        for (const std::string& action : c.held)
            EXPECT_TRUE(player.GetButtonUp(action)) << action;
    }

    // Steering: keys, the left stick (dead zone 0.15) and the touch steering element.
    struct Steer {
        const char* what;
        Feed feed;
        float raw;
    };
    // The rows build on each other and cannot be reordered: a feed changes just what differs from
    // the row before. The second row adds D to the A still held, and the two cancel to 0; the
    // third lets A go and leaves D's 1.
    const Steer steers[] = {
        {"A", [](InputSystem& in) { in.InjectKey(Key::A, true); }, -1.0f},
        {"A and D", [](InputSystem& in) { in.InjectKey(Key::D, true); }, 0.0f},
        {"D", [](InputSystem& in) { in.InjectKey(Key::A, false); }, 1.0f},
        {"Left",
         [](InputSystem& in) {
             in.InjectKey(Key::D, false);
             in.InjectKey(Key::Left, true);
         },
         -1.0f},
        {"Right",
         [](InputSystem& in) {
             in.InjectKey(Key::Left, false);
             in.InjectKey(Key::Right, true);
         },
         1.0f},
        {"left stick",
         [](InputSystem& in) {
             in.InjectKey(Key::Right, false);
             // What lies beyond the dead zone is stretched over the full range: (0.575 - 0.15) /
             // 0.85 = 0.5, with the sign of the stick kept.
             in.InjectPadAxis(kPad, PadAxis::LeftX, -0.575f);
         },
         -0.5f},
        {"touch steer",
         [&](InputSystem& in) {
             // The stick must be centred first, or its -0.5 would still compete with the touch
             // element.
             in.InjectPadAxis(kPad, PadAxis::LeftX, 0.0f);
             touch.SetAxis("Steer", 1.0f);
         },
         1.0f},
    };
    for (const Steer& s : steers) {
        SCOPED_TRACE(s.what);
        s.feed(input);
        engine.Frame(0.02);
        // The raw value is read, so one frame is enough; the smoothed one would still be on its
        // way.
        EXPECT_FLOAT_EQ(player.GetAxisRaw("Steer"), s.raw);
    }
}

// The steps run on one engine and build on each other, so an expected controller often is the one
// from the step before, which shows that the step did not count as use.
TEST_F(InputDevices, LastActiveControllerFollowsTheDeviceUsed) {
    using Type = ControllerType;
    struct Step {
        const char* what;
        Feed feed;
        std::optional<Controller> last;
    };
    // Two controllers are equal when type and id agree; the name takes no part, so it may be left
    // empty here. The connection test relies on the same rule and checks the name separately.
    const Controller keyboard{Type::Keyboard, 0, "Keyboard"}, pad{Type::Joystick, 7, "Pad"},
        touch{Type::Custom, 0, ""}, mouse{Type::Mouse, 0, ""}, script{Type::Joystick, 9, ""};
    // Connecting a pad, a stick moved by 0.1 and a key going up do not change the last active
    // controller. A button press does, on the keyboard, pad, touch controls and mouse alike.
    const Step steps[] = {
        {"nothing yet", [](InputSystem&) {}, std::nullopt},
        {"a key", [](InputSystem& in) { in.InjectKey(Key::J, true); }, keyboard},
        {"a pad connects", [](InputSystem& in) { in.InjectPadConnected(7, "Pad"); }, keyboard},
        {"its stick drifts", [](InputSystem& in) { in.InjectPadAxis(7, PadAxis::LeftX, 0.1f); }, keyboard},
        {"a key goes up", [](InputSystem& in) { in.InjectKey(Key::J, false); }, keyboard},
        {"a pad button", [](InputSystem& in) { in.InjectPadButton(7, PadButton::B, true); }, pad},
        {"a brushed touch stick",
         [](InputSystem& in) {
             in.GetCustomController(0).SetAxis2D("TrickStick", {0.1f, 0.1f});
         },
         pad},
        {"a touch button", [](InputSystem& in) { in.GetCustomController(0).SetButton("A", true); }, touch},
        {"the stick, then a key, in one frame",
         [](InputSystem& in) {
             // Both inputs are strong enough to count, and the later one in the frame is reported.
             in.InjectPadAxis(7, PadAxis::RightY, -0.9f);
             in.InjectKey(Key::Space, true);
         },
         keyboard},
        {"a mouse button", [](InputSystem& in) { in.InjectMouseButton(MouseButton::Left, true); }, mouse},
        {"the script",
         [](InputSystem& in) {
             // The script reports under the identity it was given. Joystick 9 was not connected
             // before, so a scripted run needs no pad.
             in.scriptedDevice().SetController(Type::Joystick, 9);
             in.scriptedDevice().SetFrame(FrameInput{.held = {"Pump"}});
         },
         script},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.feed(input);
        engine.Frame(0.02);
        EXPECT_EQ(player.GetLastActiveController(), s.last);
    }
}

TEST_F(InputDevices, PadsAnnounceConnectionsAndReleaseWhatTheyHeldWhenTheyGo) {
    std::vector<Controller> connected, disconnected;
    // The listeners are added before the first pad is injected, so that no connection is missed.
    Input::OnControllerConnected().AddListener([&](const Controller& c) { connected.push_back(c); });
    Input::OnControllerDisconnected().AddListener([&](const Controller& c) { disconnected.push_back(c); });
    input.InjectPadConnected(3, "Test Pad");
    input.InjectPadConnected(3, "Test Pad"); // a repeated notice is no second pad
    input.InjectPadConnected(8, "Other Pad");
    engine.Frame(0.02);
    EXPECT_EQ(connected, (std::vector<Controller>{{ControllerType::Joystick, 3, ""},
                                                  {ControllerType::Joystick, 8, ""}}));
    // Needs its own check because the comparison above passes whatever the name is.
    EXPECT_EQ(connected[0].name, "Test Pad");
    EXPECT_EQ(Input::GetJoystickCount(), 2);

    // The pad leaves with a button down and the stick fully over, and no release is injected. The
    // release seen below must come from the disconnection itself.
    input.InjectPadButton(3, PadButton::A, true);
    input.InjectPadAxis(3, PadAxis::LeftX, 1.0f);
    engine.Frame(0.02);
    ASSERT_TRUE(player.GetButton("Pump"));
    input.InjectPadDisconnected(3);
    engine.Frame(0.02);
    // The loss is reported as an ordinary up edge in that frame, so code waiting for a release
    // gets one.
    EXPECT_TRUE(player.GetButtonUp("Pump"));
    EXPECT_FALSE(player.GetButton("Pump"));
    EXPECT_EQ(player.GetAxisRaw("Steer"), 0.0f);
    EXPECT_EQ(disconnected, (std::vector<Controller>{{ControllerType::Joystick, 3, ""}}));
    EXPECT_EQ(Input::GetJoystickCount(), 1);
    // A gone pad's late events are dropped.
    input.InjectPadButton(3, PadButton::A, true);
    engine.Frame(0.02);
    EXPECT_FALSE(player.GetButton("Pump"));
}

TEST_F(InputDevices, VibrationRunsForItsRealTimeThenStops) {
    Time::SetTimeScale(0.1); // vibration is real time: slow motion does not stretch it
    player.SetVibration(0, 0.8f, 0.05f);
    player.SetVibration(1, 1.5f, 0.0f); // clamped; no time limit
    player.SetVibration(2, 1.0f, 1.0f); // no such motor
    // A player that does not exist takes the call without effect and reads 0 below.
    Input::GetPlayer("Nobody").SetVibration(0, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(player.GetVibration(0), 0.8f);
    EXPECT_FLOAT_EQ(player.GetVibration(1), 1.0f);
    EXPECT_EQ(player.GetVibration(2), 0.0f);
    EXPECT_EQ(Input::GetPlayer("Nobody").GetVibration(0), 0.0f);
    // Two frames make 0.04 s, short of the 0.05 s asked for; the third makes 0.06 s and stops the
    // motor. Counted in scaled time it would be 0.006 s by then, and the motor would still run.
    engine.RunFrames(2, 0.02);
    EXPECT_FLOAT_EQ(player.GetVibration(0), 0.8f);
    engine.Frame(0.02);
    EXPECT_EQ(player.GetVibration(0), 0.0f);
    // Two seconds pass, and the motor started without a limit keeps running until its level is set
    // to 0.
    engine.RunFrames(100, 0.02);
    EXPECT_FLOAT_EQ(player.GetVibration(1), 1.0f);
    player.SetVibration(1, 0.0f, 0.0f);
    EXPECT_EQ(player.GetVibration(1), 0.0f);
}

TEST_F(InputDevices, UnknownPlayersAndActionsReadEmptyAndAreLoggedOnce) {
    ScopedLogCapture log;
    EXPECT_EQ(&Input::GetPlayer(0), &player);
    EXPECT_EQ(player.name(), "Default");
    // An unknown name gives a shared empty player instead of a null, so callers need no check. The
    // same object comes back for the second lookup and for the unknown id.
    Player& nobody = Input::GetPlayer("Nobody");
    EXPECT_TRUE(nobody.isEmpty());
    EXPECT_EQ(nobody.id(), -1);
    EXPECT_EQ(&Input::GetPlayer("Nobody"), &nobody);
    EXPECT_EQ(&Input::GetPlayer(1), &nobody);

    // Space really holds Pump for the default player, so the false read from the empty player is
    // not just a lack of input.
    input.InjectKey(Key::Space, true);
    engine.Frame(0.02);
    EXPECT_FALSE(nobody.GetButton("Pump"));
    // Three reads through three different getters give one log entry: the name is remembered, not
    // the call.
    EXPECT_FALSE(player.GetButton("Jmup"));
    EXPECT_FALSE(player.GetButtonDown("Jmup"));
    EXPECT_EQ(player.GetAxis("Jmup"), 0.0f);
    EXPECT_EQ(log.sink().Count("unknown input action 'Jmup'"), 1);
    EXPECT_EQ(log.sink().Count("no input player named 'Nobody'"), 1);
    EXPECT_EQ(log.sink().Count("no input player with id 1"), 1);
    EXPECT_EQ(log.entries().size(), 3u) << "reading a declared action of the empty player is no error";
}

// ---- The SDL back end ----------------------------------------------------------------------------------

struct RumbleLog {
    std::vector<std::pair<Uint16, Uint16>> calls;
    // SDL takes a plain function pointer, so this is static and finds its object through userdata.
    // Returning 0 tells SDL that the rumble succeeded.
    static int Rumble(void* userdata, Uint16 low, Uint16 high) {
        static_cast<RumbleLog*>(userdata)->calls.emplace_back(low, high);
        return 0;
    }
};

TEST(InputSdl, AVirtualPadAndQueuedKeysReachTheActions) {
    Engine engine(test::Options());
    InputSystem& input = engine.Service<InputSystem>();
    // Has to come before the virtual pad is attached, since SDL can attach one only while its
    // joystick subsystem runs.
    ASSERT_TRUE(input.StartSdlDevices().ok());
    Player& player = input.GetPlayer(0);
    std::vector<Controller> connected, disconnected;
    input.OnControllerConnected.AddListener([&](const Controller& c) { connected.push_back(c); });
    input.OnControllerDisconnected.AddListener([&](const Controller& c) { disconnected.push_back(c); });

    // SDL keeps just the pointer to this log, so it must live until the pad is detached at the
    // end.
    RumbleLog rumble;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    // Presented as a game controller with the full number of axes and buttons, so that SDL's
    // controller constants can serve as the joystick's own indexes when its state is set below.
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Kickturn Test Pad";
    desc.Rumble = &RumbleLog::Rumble;
    desc.userdata = &rumble;
    // This is a device index, good for opening and detaching. Events and the engine's controllers
    // use the instance id, which SDL gives once the joystick is open.
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    const int id = SDL_JoystickInstanceID(joystick);

    engine.Frame(0.02);
    ASSERT_EQ(connected, (std::vector<Controller>{{ControllerType::Joystick, id, ""}}));
    EXPECT_EQ(connected[0].name, "Kickturn Test Pad");
    EXPECT_EQ(input.joystickCount(), 1);

    // Changes the state of the virtual device alone; the engine sees it when the next frame
    // updates SDL. -32768 is the stick fully up, because y grows downwards.
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTY, -32768);
    engine.Frame(0.02);
    EXPECT_TRUE(player.GetButtonDown("Drop In"));
    EXPECT_TRUE(player.GetButton("Trick Up"));
    EXPECT_EQ(player.GetLastActiveController(), (Controller{ControllerType::Joystick, id, ""}));

    player.SetVibration(0, 1.0f, 0.5f);
    player.SetVibration(1, 0.5f, 0.5f);
    // The motors are driven at once, without a frame. Motor 0 is the low one and motor 1 the high
    // one, and setting one sends the other's level along: the second call repeats 65535. Half
    // strength is 32767.5, rounded to 32768.
    EXPECT_EQ(rumble.calls, (std::vector<std::pair<Uint16, Uint16>>{{65535, 0}, {65535, 32768}}));

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_T;
    key.key.state = SDL_PRESSED;
    // SDL copies the event into its queue, so the same struct can be altered and pushed again. A
    // result of 1 means it was queued; 0 would mean it was filtered out.
    ASSERT_EQ(SDL_PushEvent(&key), 1) << SDL_GetError();
    key.key.repeat = 1; // key repeat is no new press
    SDL_PushEvent(&key);
    key.type = SDL_KEYUP;
    key.key.repeat = 0;
    key.key.state = SDL_RELEASED;
    SDL_PushEvent(&key);
    engine.Frame(0.02);
    // Press and release fell within one frame, and both edges must still be reported, or a quick
    // tap would be lost.
    EXPECT_TRUE(input.GetKeyDown(Key::T));
    EXPECT_TRUE(input.GetKeyUp(Key::T));
    // T drives no action in the default map, yet pressing it makes the keyboard the last active
    // controller, even with the pad's button still down.
    EXPECT_EQ(player.GetLastActiveController(), (Controller{ControllerType::Keyboard, 0, ""}));
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); // the window code would have drained these

    // The test closes its own handle before it detaches the device. Detaching takes the device
    // index again, not the instance id.
    SDL_JoystickClose(joystick);
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
    engine.Frame(0.02);
    EXPECT_EQ(disconnected, (std::vector<Controller>{{ControllerType::Joystick, id, ""}}));
    EXPECT_EQ(input.joystickCount(), 0);
    // The pad's A was still down when it went, so here too the disconnection has to release the
    // action.
    EXPECT_TRUE(player.GetButtonUp("Drop In"));
}

} // namespace
} // namespace kt
