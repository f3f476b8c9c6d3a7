// One press, one use: a Return, Escape or pad press that the interface uses (its Submit clicks a button,
// its Cancel has a handler) does not also reach the actions bound to the same key or button; a press it
// does not use reaches them as before.
#include "ScratchFile.h"
#include "TestEngine.h"

#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace kt {
namespace {

std::map<std::string, int>& Counts() {
    static std::map<std::string, int> counts;
    return counts;
}

// Counts the button's clicks, the canvas's cancels and the downs of the actions a menu press could
// also drive.
class PressProbe : public Component {
public:
    void Click() { ++Counts()["click"]; }
    void Back() { ++Counts()["back"]; }
    void Update() override {
        for (const char* action : {"Menu Apply", "Back To Menu", "Drop In", "Pump"})
            if (Input::GetPlayer("Default").GetButtonDown(action)) ++Counts()[action];
    }
};

KT_COMPONENT(PressProbe) {
    t.Operation("Click", &PressProbe::Click);
    t.Operation("Back", &PressProbe::Back);
}

// A probe and a canvas holding one button; `cancelCalls` is the canvas's onCancel.
std::string Scene(bool interactable, const std::string& cancelCalls) {
    return R"({"objects": [
      {"name": "Probe", "id": "probe", "components": [{"type": "PressProbe"}]},
      {"name": "Menu", "components": [{"type": "Canvas", "fields": {"firstSelected": "#apply",
                                       "onCancel": )" +
           cancelCalls + R"(}}],
       "children": [{"name": "Apply", "id": "apply", "components": [
         {"type": "RectTransform", "fields": {"sizeDelta": [300, 90]}},
         {"type": "UiImage"},
         {"type": "Button", "fields": {"interactable": )" +
           (interactable ? "true" : "false") + R"(,
            "onClick": [{"target": "#probe", "component": "PressProbe", "operation": "Click"}]}}]}]}]})";
}

const std::string kBack = R"([{"target": "#probe", "component": "PressProbe", "operation": "Back"}])";

class PressRoute : public ::testing::Test {
protected:
    void Load(bool interactable, const std::string& cancelCalls = "[]") {
        Counts().clear();
        engine.Service<Renderer>().SetDrawableSize({1920, 1080});
        const Status loaded = engine.scenes().LoadNow(scene.Write(Scene(interactable, cancelCalls)));
        ASSERT_TRUE(loaded.ok()) << loaded.error().message;
        Frame();
        ui().Navigate(0, -1); // selects the button where it can be selected
        Frame();
    }
    void Frame() { engine.Frame(1.0 / 60.0); }
    UiSystem& ui() { return engine.Service<UiSystem>(); }
    InputSystem& input() { return engine.Service<InputSystem>(); }

    // A press as the window hands it over: the device's down for the input layer and the interface's
    // Submit or Cancel, in the same frame; held for a few frames, then released.
    void Press(PressSource source, bool submit) {
        Device(source, true);
        submit ? ui().Submit(source) : ui().Cancel(source);
        for (int i = 0; i < 4; ++i)
            Frame();
        Device(source, false);
        Frame();
    }
    void Device(PressSource source, bool down) {
        if (source.kind == PressSource::Kind::Key)
            input().InjectKey(static_cast<Key>(source.code), down);
        else
            input().InjectPadButton(1, static_cast<PadButton>(source.code), down);
    }

    Engine engine{test::Options()};
    test::ScratchFile scene{"press-route"};
};

TEST_F(PressRoute, AnUsedPressAppliesOnceAndAnUnusedOneReachesTheActions) {
    input().InjectPadConnected(1);
    const PressSource enter = PressSource::OfKey(Key::Return);
    const PressSource south = PressSource::OfPadButton(PadButton::A);
    struct Case {
        const char* what;
        bool interactable;
        PressSource source;
        std::map<std::string, int> counts;
    };
    for (const Case& c : {
             Case{"Return on a selected button", true, enter, {{"click", 1}}},
             Case{"Return with nothing to click", false, enter, {{"Menu Apply", 1}}},
             Case{"south on a selected button", true, south, {{"click", 1}}},
             Case{"south with nothing to click",
                  false,
                  south,
                  {{"Menu Apply", 1}, {"Drop In", 1}, {"Pump", 1}}},
         }) {
        SCOPED_TRACE(c.what);
        Load(c.interactable);
        Press(c.source, true);
        EXPECT_EQ(Counts(), c.counts);
        // Once released, the key is the actions' again: a press of it with no Submit reaches them.
        Counts().clear();
        Device(c.source, true);
        Frame();
        Device(c.source, false);
        Frame();
        EXPECT_EQ(Counts()["Menu Apply"], 1);
    }
}

TEST_F(PressRoute, EscapeGoesToACancelHandlerOrElseToTheAction) {
    const PressSource escape = PressSource::OfKey(Key::Escape);
    struct Case {
        const char* what;
        std::string cancelCalls;
        bool listener;
        std::map<std::string, int> counts;
    };
    for (const Case& c : {Case{"canvas onCancel with calls", kBack, false, {{"back", 1}}},
                          Case{"an OnCancel listener", "[]", true, {}},
                          Case{"no handler", "[]", false, {{"Back To Menu", 1}}}}) {
        SCOPED_TRACE(c.what);
        Load(true, c.cancelCalls);
        int heard = 0;
        ListenerId id{};
        if (c.listener) id = ui().OnCancel.AddListener([&heard] { ++heard; });
        Press(escape, false);
        if (c.listener) ui().OnCancel.RemoveListener(id);
        EXPECT_EQ(Counts(), c.counts);
        EXPECT_EQ(heard, c.listener ? 1 : 0);
    }
}

TEST_F(PressRoute, AHeldActionOfTheClaimedKeyGoesUpAndOtherBindingsStillCount) {
    // Space drives "Pump" and "Drop In"; the pad's south button does too. A click by the south button
    // keeps only the pad's binding from them: Space still pumps.
    Load(true);
    input().InjectPadConnected(1);
    input().InjectKey(Key::Space, true);
    Frame();
    EXPECT_EQ(Counts()["Pump"], 1);
    Device(PressSource::OfPadButton(PadButton::A), true);
    ui().Submit(PressSource::OfPadButton(PadButton::A));
    Frame();
    EXPECT_EQ(Counts()["click"], 1);
    EXPECT_TRUE(Input::GetPlayer("Default").GetButton("Pump"));
    input().InjectKey(Key::Space, false);
    Frame();
    EXPECT_FALSE(Input::GetPlayer("Default").GetButton("Pump")); // the pad's press stays the interface's
    Device(PressSource::OfPadButton(PadButton::A), false);
    Frame();
    EXPECT_EQ(Counts()["Pump"], 1);
}

} // namespace
} // namespace kt
