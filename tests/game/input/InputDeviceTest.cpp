// The device-in-use flag and the hints that follow it, on the game's own action map and hint template,
// with devices fed through the input layer's injection calls.
#include "game/input/InputDeviceHandler.h"
#include "game/input/InputDeviceSensitiveObject.h"

#include "game/skater/RiderTestWorld.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Template.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace kt {
namespace {

class InputDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The flag is process-wide: every case starts as the program does.
        InputDeviceHandler::ControllerConnected = false;
        engine.emplace(ridertest::GameContent());
        InputDeviceHandler::OnInputDeviceChange().AddListener(GameObject::Create("Listener"),
                                                              [this] { ++raised; });
    }
    void TearDown() override { InputDeviceHandler::ControllerConnected = false; }

    static InputSystem& input() { return Input::system(); }
    void Frame() { engine->Frame(0.02); }
    static bool Shown(const char* path) {
        GameObject* object = Engine::Current().world().Find(path);
        return object && object->activeInHierarchy();
    }

    std::optional<Engine> engine;
    int raised = 0;
};

// One device event per row, applied at the next frame: the flag afterwards and how many times
// OnInputDeviceChange was raised on that frame.
TEST_F(InputDeviceTest, ControllerFlagFollowsTheDeviceLastUsed) {
    GameObject::Create("Handler")->AddComponent<InputDeviceHandler>();
    EXPECT_FALSE(InputDeviceHandler::ControllerConnected);
    EXPECT_EQ(raised, 1) << "enabling evaluates and announces even when nothing changed";

    struct Case {
        const char* what;
        std::function<void()> act;
        bool flag;
        int raises;
    };
    const Case cases[] = {
        {"nothing used yet", [] {}, false, 0},
        {"pad 1 plugged in", [] { input().InjectPadConnected(1); }, true, 1},
        {"key pressed with the pad in", [] { input().InjectKey(Key::Space, true); }, false, 1},
        {"key released", [] { input().InjectKey(Key::Space, false); }, false, 0},
        {"pad button", [] { input().InjectPadButton(1, PadButton::A, true); }, true, 1},
        {"mouse button", [] { input().InjectMouseButton(MouseButton::Left, true); }, true, 0},
        {"touch controls", [] { Input::GetCustomController(0).SetButton("A", true); }, true, 0},
        {"pad 2 plugged in while in use", [] { input().InjectPadConnected(2); }, true, 1},
        {"key again", [] { input().InjectKey(Key::D, true); }, false, 1},
        {"mouse after the keyboard", [] { input().InjectMouseButton(MouseButton::Right, true); }, false, 0},
        {"stick brushed below the activity threshold", [] { input().InjectPadAxis(2, PadAxis::LeftX, 0.2f); },
         false, 0},
        {"stick pushed", [] { input().InjectPadAxis(2, PadAxis::LeftX, 0.6f); }, true, 1},
        {"pad 2 unplugged, pad 1 still in", [] { input().InjectPadDisconnected(2); }, true, 1},
        {"last pad unplugged after being used", [] { input().InjectPadDisconnected(1); }, false, 1},
        {"the frame after", [] {}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = raised;
        c.act();
        Frame();
        EXPECT_EQ(InputDeviceHandler::ControllerConnected, c.flag);
        EXPECT_EQ(raised - before, c.raises);
    }
}

// A handler enabled with a pad already in sets the flag at once; disabled, it no longer hears
// connections (another handler enabled later still evaluates the shared flag).
TEST_F(InputDeviceTest, HandlersEvaluateOnEnableAndStopListeningWhenDisabled) {
    input().InjectPadConnected(5);
    Frame();
    auto* handler = GameObject::Create("Handler")->AddComponent<InputDeviceHandler>();
    EXPECT_TRUE(InputDeviceHandler::ControllerConnected);
    EXPECT_EQ(raised, 1);

    handler->gameObject().SetActive(false);
    input().InjectPadDisconnected(5);
    Frame();
    EXPECT_TRUE(InputDeviceHandler::ControllerConnected) << "a disabled handler re-derives nothing";
    EXPECT_EQ(raised, 1);

    handler->gameObject().SetActive(true);
    EXPECT_FALSE(InputDeviceHandler::ControllerConnected);
    input().InjectPadConnected(6);
    Frame();
    EXPECT_TRUE(InputDeviceHandler::ControllerConnected);
    EXPECT_EQ(raised, 3) << "one subscription per notice after re-enabling";
}

// The shipped hint template shows the variant of the device in use, switching with the flag; a
// destroyed hint or one with a variant left empty is skipped.
TEST_F(InputDeviceTest, HintsShowTheVariantOfTheDeviceInUse) {
    GameObject::Create("Handler")->AddComponent<InputDeviceHandler>();
    ASSERT_NE(Instantiate(TemplateRef{"input_hints"}), nullptr);
    GameObject* keyboardOnly = GameObject::Create("Keyboard Only");
    GameObject* keyboardHint = GameObject::Create("Lone Keyboard Hint");
    keyboardOnly->AddComponent<InputDeviceSensitiveObject>()->keyboardObj = Ref<GameObject>(keyboardHint);
    Frame();

    struct Case {
        const char* what;
        std::function<void()> act;
        bool pad;
    };
    const Case cases[] = {
        {"start, no pad", [] {}, false},
        {"pad plugged in", [] { input().InjectPadConnected(1); }, true},
        {"keyboard used", [] { input().InjectKey(Key::E, true); }, false},
        {"pad used", [] { input().InjectPadButton(1, PadButton::RightShoulder, true); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        Frame();
        EXPECT_TRUE(Shown("Input Hints"));
        EXPECT_EQ(Shown("Input Hints/Keyboard Hint"), !c.pad);
        EXPECT_EQ(Shown("Input Hints/Controller Hint"), c.pad);
        EXPECT_EQ(keyboardHint->activeSelf(), !c.pad);
    }

    Destroy(engine->world().Find("Input Hints"));
    Frame();
    input().InjectKey(Key::E, false);
    input().InjectKey(Key::Q, true);
    Frame();
    EXPECT_FALSE(InputDeviceHandler::ControllerConnected);
    EXPECT_TRUE(keyboardHint->activeSelf());
}

} // namespace
} // namespace kt
