// Pages shown and hidden from data (ActiveToggle), and the selection following them: a page that comes
// up selects its first control for keyboard and pad users, and a selection that goes away is replaced.
#include "TestEngine.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace kt {
namespace {

class UiPages : public ::testing::Test {
protected:
    void SetUp() override {
        engine.Service<Renderer>().SetDrawableSize({1920, 1080});
        const std::string file =
            (std::filesystem::path(__FILE__).parent_path() / "data" / "ui_pages.json").string();
        const Status loaded = engine.scenes().LoadNow(file);
        ASSERT_TRUE(loaded.ok()) << loaded.error().message;
        Frame();
    }
    void Frame() { engine.Frame(1.0 / 60.0); }
    UiSystem& ui() { return engine.Service<UiSystem>(); }
    GameObject* Object(const std::string& path) { return engine.world().Find(path); }
    std::string Selected() {
        Selectable* s = ui().selected();
        return s ? s->gameObject().name() : "nothing";
    }
    // A step of the keyboard, then a frame.
    std::string Submit() {
        ui().Submit();
        Frame();
        return Selected();
    }

    Engine engine{test::Options()};
};

TEST_F(UiPages, APageShownFromDataSelectsItsFirstControlAndComingBackSelectsThePagesOwn) {
    EXPECT_EQ(Selected(), "Play"); // the page shown at the start selected its first control
    // Play hides the main page and shows the level page, whose canvas names Level2.
    EXPECT_EQ(Submit(), "Level2");
    EXPECT_FALSE(Object("Menu/Main")->activeSelf());
    EXPECT_TRUE(Object("Menu/Levels")->activeSelf());
    // Back toggles both pages again: the main page's Play is selected once more.
    ui().SetSelected(Object("Menu/Levels/Back")->GetComponent<Button>());
    EXPECT_EQ(Submit(), "Play");
    EXPECT_TRUE(Object("Menu/Main")->activeSelf());
    EXPECT_FALSE(Object("Menu/Levels")->activeSelf());
}

TEST_F(UiPages, ASelectionThatGoesAwayIsReplacedByTheTopCanvasFirstControl) {
    struct Case {
        const char* what;
        void (*takeAway)(GameObject& play);
    };
    for (const Case& c : {
             Case{"hidden", [](GameObject& play) { play.SetActive(false); }},
             Case{"disabled", [](GameObject& play) { play.GetComponent<Button>()->SetEnabled(false); }},
             Case{"not interactable",
                  [](GameObject& play) { play.GetComponent<Button>()->interactable = false; }},
             Case{"destroyed", [](GameObject& play) { Destroy(&play); }},
         }) {
        SCOPED_TRACE(c.what);
        SetUp(); // a fresh menu: after the first case it comes up with Play selected, for a keyboard user
        if (Selected() == "nothing") {
            ui().Navigate(0, -1);
            Frame();
        }
        ASSERT_EQ(Selected(), "Play");
        c.takeAway(*Object("Menu/Main/Play"));
        Frame();
        Frame(); // a destroyed control is gone at the end of the frame
        EXPECT_EQ(Selected(), "Quit");
    }
}

TEST_F(UiPages, APointerUserIsLeftWithoutASelection) {
    // A tap on Play (100 units above the middle) selects it and opens the level page; the page does not
    // select a control of its own for a pointer user.
    ui().PointerDown(0, {960, 440});
    ui().PointerUp(0, {960, 440});
    Frame();
    EXPECT_TRUE(Object("Menu/Levels")->activeSelf());
    EXPECT_EQ(Selected(), "nothing");
    // The first navigation step selects, from the page on top, and goes nowhere.
    ui().Navigate(1, 0);
    Frame();
    EXPECT_EQ(Selected(), "Level2");
}

} // namespace
} // namespace kt
