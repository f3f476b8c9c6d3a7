// The two action-press pieces of the menus: ToggleOnButtonPress opening a page (and only opening it),
// DoOnButtonPress raising its event once per press.
#include "TestEngine.h"

#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "game/flow/DoOnButtonPress.h"
#include "game/flow/ToggleOnButtonPress.h"

#include <gtest/gtest.h>

namespace kt {
namespace {

void Press(Engine& engine, const std::string& action) {
    Input::GetScriptedDevice().SetFrame({.pressedAndReleased = {action}});
    engine.Frame(1.0 / 60.0);
    Input::GetScriptedDevice().Clear();
    engine.Frame(1.0 / 60.0);
}

// "Toggle Settings" shows the page and hides the menu behind it; pressed again it changes nothing but
// the feedback, also when the page has been closed in between by its own control: it only opens.
TEST(ToggleOnButtonPress, OpensOnEveryPressAndNeverCloses) {
    Engine engine(test::Options());
    GameObject* settings = GameObject::Create("Settings");
    settings->SetActive(false);
    GameObject* main = GameObject::Create("Main");
    GameObject* opener = GameObject::Create("Opener");
    auto* feedback = opener->AddComponent<AudioSource>();
    auto* toggle = opener->AddComponent<ToggleOnButtonPress>();
    toggle->activate = Ref<GameObject>(settings);
    toggle->deactivate = Ref<GameObject>(main);
    toggle->feedbackToPlay = Ref<AudioSource>(feedback);
    engine.Frame(1.0 / 60.0);

    Press(engine, "Menu Apply"); // another action does nothing
    EXPECT_FALSE(settings->activeSelf());
    for (unsigned press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        Press(engine, "Toggle Settings");
        EXPECT_TRUE(settings->activeSelf());
        EXPECT_FALSE(main->activeSelf());
        EXPECT_EQ(feedback->playCount(), press);
    }
    settings->SetActive(false); // the page's back control closed it
    main->SetActive(true);
    Press(engine, "Toggle Settings");
    EXPECT_TRUE(settings->activeSelf());
    EXPECT_FALSE(main->activeSelf());
}

// One event per press: holding the action raises nothing more, and a press and release within one
// frame still counts.
TEST(DoOnButtonPress, RaisesItsEventOncePerPress) {
    Engine engine(test::Options());
    auto* doer = GameObject::Create("Doer")->AddComponent<DoOnButtonPress>();
    doer->buttonName = "Reset";
    int raised = 0;
    doer->onButtonPress.AddListener([&] { ++raised; });
    engine.Frame(1.0 / 60.0);

    Input::GetScriptedDevice().SetFrame({.held = {"Reset"}});
    for (int frame = 0; frame < 5; ++frame)
        engine.Frame(1.0 / 60.0);
    EXPECT_EQ(raised, 1);
    Input::GetScriptedDevice().Clear();
    engine.Frame(1.0 / 60.0);
    Press(engine, "Reset");
    EXPECT_EQ(raised, 2);
    Press(engine, "Pump");
    EXPECT_EQ(raised, 2);
}

} // namespace
} // namespace kt
