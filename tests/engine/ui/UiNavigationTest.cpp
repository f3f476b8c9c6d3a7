// Keyboard and pad navigation between controls, and sliders driven by pointer and by navigation.
#include "engine/ui/UiTestWorld.h"

#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"

#include <map>

namespace kt {
namespace {

using test::ElementLayout;
using test::UiWorld;

// Buttons named by their anchored position, in a 3 x 3 grid 300 apart and 200 up and down, plus one
// close to the middle, up and to the right.
class UiNavigation : public ::testing::Test {
protected:
    void SetUp() override {
        for (int y : {200, 0, -200})
            for (int x : {-300, 0, 300})
                Add(x, y);
        near = Add(150, 60);
        w.canvas->firstSelected = at[{0, 0}];
        w.Frame();
    }

    Button* Add(int x, int y) {
        UiImage* image =
            w.Picture("B", {.position = {static_cast<float>(x), static_cast<float>(y)}, .size = {100, 50}});
        Button* b = image->gameObject().AddComponent<Button>();
        at[{x, y}] = b;
        return b;
    }

    Selectable* Step(int dx, int dy) {
        w.ui().Navigate(dx, dy);
        w.Frame();
        return w.ui().selected();
    }

    UiWorld w;
    std::map<std::pair<int, int>, Button*> at;
    Button* near = nullptr;
};

TEST_F(UiNavigation, MovesToTheNearestControlInTheDirection) {
    // The canvas's shown page selected where it says to start.
    w.Frame();
    EXPECT_EQ(w.ui().selected(), (at[{0, 0}]));
    struct Case {
        const char* name;
        std::pair<int, int> from;
        int dx, dy;
        Selectable* to;
    };
    near->interactable = false; // out of the way for the straight moves
    w.Frame();
    for (const Case& c :
         {Case{"right", {0, 0}, 1, 0, at[{300, 0}]}, Case{"left", {0, 0}, -1, 0, at[{-300, 0}]},
          Case{"up is up the screen", {0, 0}, 0, 1, at[{0, 200}]}, Case{"down", {0, 0}, 0, -1, at[{0, -200}]},
          Case{"an edge stays", {300, 0}, 1, 0, at[{300, 0}]},
          Case{"from a corner", {-300, 200}, 0, -1, at[{-300, 0}]}}) {
        SCOPED_TRACE(c.name);
        at[c.from]->Select();
        EXPECT_EQ(Step(c.dx, c.dy), c.to);
    }
    // Closer and only slightly off the line beats straight ahead and far.
    near->interactable = true;
    w.Frame();
    at[{0, 0}]->Select();
    EXPECT_EQ(Step(1, 0), near);
}

TEST_F(UiNavigation, ExplicitLinksSubmitAndSkippedControls) {
    Button* middle = at[{0, 0}];
    middle->navigation = Selectable::Navigation::Explicit;
    middle->selectOnRight = at[{-300, 200}];
    middle->Select();
    EXPECT_EQ(Step(1, 0), (at[{-300, 200}]));
    middle->Select();
    EXPECT_EQ(Step(0, 1), middle); // no link up: it stays

    int clicks = 0;
    at[{-300, 200}]->onClick.AddListener([&] { ++clicks; });
    at[{-300, 200}]->Select();
    w.ui().Submit();
    w.Frame();
    EXPECT_EQ(clicks, 1);

    // Disabled and unnavigable controls are passed over (the next one along the row would win).
    at[{0, 200}]->interactable = false;
    at[{300, 200}]->navigation = Selectable::Navigation::None;
    w.Frame();
    at[{-300, 200}]->Select();
    EXPECT_EQ(Step(1, 0), middle);
}

// A 400 x 40 slider in the middle (x 760..1160), 0..10 in whole numbers, with the usual parts:
// a fill stretched inside a fill area, a handle inside a handle area.
class UiSlider : public ::testing::Test {
protected:
    void SetUp() override {
        UiImage* background = w.Picture("Slider", {.size = {400, 40}});
        slider = background->gameObject().AddComponent<Slider>();
        const ElementLayout stretch{.anchorMin = {0, 0}, .anchorMax = {1, 1}, .size = {0, 0}};
        RectTransform* fillArea = w.Element("Fill Area", stretch, &background->gameObject());
        fill = w.Picture("Fill", stretch, &fillArea->gameObject())->rectTransform();
        RectTransform* handleArea = w.Element("Handle Area", stretch, &background->gameObject());
        handle = w.Picture("Handle", {.size = {20, 40}}, &handleArea->gameObject())->rectTransform();
        slider->fillRect = fill;
        slider->handleRect = handle;
        slider->maxValue = 10.0f;
        slider->wholeNumbers = true;
        slider->valueChanged.AddListener([this](float v) { heard.push_back(v); });
        slider->SetValueWithoutNotify(5.0f);
        w.Frame();
    }

    static float X(float t) { return 760.0f + 400.0f * t; }

    UiWorld w;
    Slider* slider = nullptr;
    RectTransform* fill = nullptr;
    RectTransform* handle = nullptr;
    std::vector<float> heard;
};

TEST_F(UiSlider, DraggingSetsTheValueAlongTheTrack) {
    EXPECT_FLOAT_EQ(handle->screenCenter().x, X(0.5f));
    w.ui().PointerDown(4, {X(0.3f), 540});
    w.Frame();
    w.ui().PointerMove(4, {X(0.81f), 600}); // off the track vertically: still dragging
    w.Frame();
    w.ui().PointerMove(4, {X(1.4f), 540});
    w.Frame();
    w.ui().PointerUp(4, {X(1.4f), 540});
    w.ui().PointerMove(4, {X(0.1f), 540}); // a finger that is up moves nothing
    w.Frame();
    EXPECT_EQ(heard, (std::vector<float>{3, 8, 10}));
    EXPECT_FLOAT_EQ(fill->anchorMax.x, 1.0f);
    EXPECT_FLOAT_EQ(fill->screenCorners()[2].x, X(1.0f));
    EXPECT_FLOAT_EQ(handle->screenCenter().x, X(1.0f));

    // Going down on the handle keeps the grip: no jump to the pointer, then it follows.
    slider->SetValue(5.0f);
    w.Frame();
    heard.clear();
    w.ui().PointerDown(0, {X(0.5f) + 8, 540});
    w.Frame();
    EXPECT_FLOAT_EQ(slider->value, 5.0f);
    w.ui().PointerMove(0, {X(0.6f) + 8, 540});
    w.Frame();
    EXPECT_EQ(heard, (std::vector<float>{6}));
}

TEST_F(UiSlider, NavigationAlongTheAxisStepsTheValue) {
    UiImage* below = w.Picture("Below", {.position = {0, -200}});
    below->gameObject().AddComponent<Button>();
    slider->Select();
    w.ui().Navigate(1, 0);
    w.ui().Navigate(1, 0);
    w.ui().Navigate(-1, 0);
    w.Frame();
    EXPECT_EQ(heard, (std::vector<float>{6, 7, 6}));
    EXPECT_EQ(w.ui().selected(), slider);
    w.ui().Navigate(0, -1);
    w.Frame();
    EXPECT_EQ(w.ui().selected(), below->gameObject().GetComponent<Button>());

    slider->wholeNumbers = false;
    slider->SetValue(0.0f);
    slider->Select();
    w.ui().Navigate(-1, 0);
    w.ui().Navigate(1, 0);
    w.Frame();
    EXPECT_FLOAT_EQ(slider->value, 1.0f); // a tenth of the range, clamped at the bottom first

    // A value written directly is clamped and shown by the next frame, without events.
    heard.clear();
    slider->value = 25.0f;
    w.Frame();
    EXPECT_FLOAT_EQ(slider->value, 10.0f);
    EXPECT_FLOAT_EQ(handle->screenCenter().x, X(1.0f));
    EXPECT_TRUE(heard.empty());
}

} // namespace
} // namespace kt
