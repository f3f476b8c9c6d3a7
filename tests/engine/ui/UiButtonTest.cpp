// Buttons under pointers: what counts as a click, who gets the pointer, and how a button looks.
#include "engine/ui/UiTestWorld.h"

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"

#include <functional>

namespace kt {
namespace {

using test::UiWorld;

// A 200 x 100 button in the middle of a 1920 x 1080 screen (x 860..1060, y 490..590), counting its
// events.
class UiButton : public ::testing::Test {
protected:
    void SetUp() override {
        image = w.Picture("Play", {.size = {200, 100}});
        button = image->gameObject().AddComponent<Button>();
        button->onClick.AddListener([this] { ++clicks; });
        button->onPointerDown.AddListener([this] { ++downs; });
        button->onPointerUp.AddListener([this] { ++ups; });
        w.Frame();
    }

    static constexpr glm::vec2 kInside{960, 540}, kOutside{300, 300};
    UiWorld w;
    UiImage* image = nullptr;
    Button* button = nullptr;
    int clicks = 0, downs = 0, ups = 0;
};

TEST_F(UiButton, ClicksOnlyWhenThePointerGoesDownAndUpOverIt) {
    struct Case {
        const char* name;
        int pointer;
        glm::vec2 down, up;
        int clicks, downs, ups;
    };
    for (const Case& c : {Case{"mouse in, in", 0, kInside, kInside, 1, 1, 1},
                          Case{"touch in, in", 7, kInside, {1050, 585}, 1, 1, 1},
                          Case{"in, out: the up arrives but no click", 0, kInside, kOutside, 0, 1, 1},
                          Case{"out, in: nothing", 3, kOutside, kInside, 0, 0, 0}}) {
        SCOPED_TRACE(c.name);
        clicks = downs = ups = 0;
        w.Tap(c.pointer, c.down, c.up);
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(downs, c.downs);
        EXPECT_EQ(ups, c.ups);
    }

    // Sliding off and back on before letting go still clicks; a press and release queued within one
    // frame count, in order.
    clicks = 0;
    w.ui().PointerDown(0, kInside);
    w.ui().PointerMove(0, kOutside);
    w.Frame();
    w.ui().PointerMove(0, kInside);
    w.ui().PointerUp(0, kInside);
    w.ui().PointerDown(0, kInside);
    w.ui().PointerUp(0, kInside);
    EXPECT_EQ(clicks, 0); // nothing happens before the next frame starts
    w.Frame();
    EXPECT_EQ(clicks, 2);
}

TEST_F(UiButton, ChildGraphicsRouteToTheButtonAndGroupsGateIt) {
    // A label on the button takes the hit and hands it to the button.
    w.Picture("Label", {.size = {40, 40}}, &image->gameObject());
    w.Frame();
    w.Tap(0, kInside, kInside);
    EXPECT_EQ(clicks, 1);

    struct Case {
        const char* name;
        bool interactable, groupInteractable;
        int clicks;
    };
    CanvasGroup* group = w.canvasObject->AddComponent<CanvasGroup>();
    for (const Case& c : {Case{"button off", false, true, 0}, Case{"group off", true, false, 0},
                          Case{"both on", true, true, 1}}) {
        SCOPED_TRACE(c.name);
        clicks = downs = 0;
        button->interactable = c.interactable;
        group->interactable = c.groupInteractable;
        w.Tap(0, kInside, kInside);
        w.ui().Submit();
        w.Frame();
        EXPECT_EQ(clicks, c.clicks * 2); // the tap, then Submit on the button it selected
        EXPECT_EQ(downs, c.clicks);
    }

    // A group that does not block raycasts lets the pointer through to what lies below.
    UiImage* cover = w.Picture("Cover", {.size = {400, 400}});
    Button* coverButton = cover->gameObject().AddComponent<Button>();
    int coverClicks = 0;
    coverButton->onClick.AddListener([&] { ++coverClicks; });
    w.Frame();
    clicks = 0;
    w.Tap(0, kInside, kInside);
    EXPECT_EQ(coverClicks, 1);
    EXPECT_EQ(clicks, 0);
    cover->gameObject().AddComponent<CanvasGroup>()->blocksRaycasts = false;
    w.Frame();
    w.Tap(0, kInside, kInside);
    EXPECT_EQ(coverClicks, 1);
    EXPECT_EQ(clicks, 1);
}

// A pointer's up reaches the button that took its down whatever happened to the button in between:
// hidden, disabled, made not interactable, or hidden and shown again. It raises onPointerUp once and
// no click unless the button is live under the pointer; a button that is gone gets nothing.
TEST_F(UiButton, PointerUpReachesTheButtonThatTookTheDownEvenIfHiddenSince) {
    GameObject& object = image->gameObject();
    struct Case {
        const char* name;
        std::function<void()> change, restore;
        int clicks;
    };
    const auto hide = [&] { object.SetActive(false); };
    const auto show = [&] { object.SetActive(true); };
    for (const Case& c : {
             Case{"object hidden", hide, show, 0},
             Case{"component disabled", [&] { button->SetEnabled(false); }, [&] { button->SetEnabled(true); },
                  0},
             Case{"not interactable", [&] { button->interactable = false; },
                  [&] { button->interactable = true; }, 0},
             Case{"hidden and shown again", [&] { hide(), w.Frame(), show(); }, [] {}, 1},
         }) {
        SCOPED_TRACE(c.name);
        clicks = downs = ups = 0;
        w.ui().PointerDown(5, kInside);
        w.Frame();
        ASSERT_EQ(downs, 1);
        c.change();
        w.Frame();
        w.ui().PointerUp(5, kInside);
        w.Frame();
        EXPECT_EQ(ups, 1);
        EXPECT_EQ(clicks, c.clicks);
        c.restore();
        w.Frame();
        w.Tap(5, kInside, kInside);
        EXPECT_EQ(ups, 2) << "the next tap is the button's own";
        EXPECT_EQ(clicks, c.clicks + 1);
    }

    // Two fingers down, the button hidden: each lift is delivered.
    ups = 0;
    w.ui().PointerDown(1, kInside);
    w.ui().PointerDown(2, kInside);
    w.Frame();
    hide();
    w.ui().PointerUp(1, kInside);
    w.Frame();
    EXPECT_EQ(ups, 1);
    w.ui().PointerUp(2, kOutside);
    w.Frame();
    EXPECT_EQ(ups, 2);
    show();

    // A destroyed button misses the up, and nothing else takes it.
    ups = 0;
    w.ui().PointerDown(3, kInside);
    w.Frame();
    Destroy(&object);
    w.Frame();
    w.ui().PointerUp(3, kInside);
    w.Frame();
    EXPECT_EQ(ups, 0);
}

TEST_F(UiButton, TintFollowsHoverPressAndDisabledStates) {
    image->color = {1, 1, 1, 1};
    button->highlightedColor = {0.9f, 0.9f, 0.9f, 1};
    button->pressedColor = {0.5f, 0.5f, 0.5f, 1};
    button->disabledColor = {0.2f, 0.2f, 0.2f, 0.5f};
    const auto settle = [&] {
        for (int i = 0; i < 10; ++i)
            w.Frame(); // past fadeDuration (0.1 s)
        return w.Quads()[0].color;
    };
    EXPECT_FLOAT_EQ(settle().r, 1.0f);
    w.ui().PointerMove(0, kInside);
    EXPECT_FLOAT_EQ(settle().r, 0.9f);
    w.ui().PointerDown(0, kInside);
    w.Frame();
    // Part of the way after one frame: the tint fades.
    EXPECT_GT(w.Quads()[0].color.r, 0.5f);
    EXPECT_LT(w.Quads()[0].color.r, 0.9f);
    EXPECT_FLOAT_EQ(settle().r, 0.5f);
    w.ui().PointerMove(0, kOutside); // held but not over it: not pressed-looking
    const Color selected = settle();
    EXPECT_FLOAT_EQ(selected.r, button->selectedColor.r);
    button->interactable = false;
    const Color disabled = settle();
    EXPECT_FLOAT_EQ(disabled.r, 0.2f);
    EXPECT_FLOAT_EQ(disabled.a, 0.5f);
}

} // namespace
} // namespace kt
