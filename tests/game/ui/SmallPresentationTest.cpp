// The small presentation behaviours on a manual clock: the credits roll and its restart, the box
// around a text, the curve pop-in (a normal run, duration 0, replays) and the screenshot key.
#include "game/ui/CreditsScroller.h"
#include "game/ui/ScalingTextBox.h"
#include "game/ui/Screenshotter.h"
#include "game/ui/SimpleAnimate.h"

#include "engine/input/InputSystem.h"
#include "engine/platform/Screenshot.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace kt {
namespace {

using test::ElementLayout;
using test::UiWorld;

TEST(CreditsScroller, ScrollsUpAndStartsOverPastTheFinalHeight) {
    UiWorld world;
    RectTransform* roll = world.Element("Roll", ElementLayout{.position = {12.0f, -300.0f}});
    auto* credits = roll->gameObject().AddComponent<CreditsScroller>();
    credits->speed = 60.0f; // 6 units a frame of 0.1 s
    credits->finalYPosition = -282.0f;
    // Reaching the final height exactly is not past it; the frame after is, and goes back to the start.
    for (const float y : {-294.0f, -288.0f, -282.0f, -300.0f, -294.0f}) {
        world.engine.Frame(0.1);
        SCOPED_TRACE(y);
        EXPECT_FLOAT_EQ(roll->anchoredPosition.y, y);
        EXPECT_FLOAT_EQ(roll->anchoredPosition.x, 12.0f);
    }
}

TEST(CreditsScroller, ReenablingRestartsAtTheInitialHeightKeepingX) {
    UiWorld world;
    RectTransform* roll = world.Element("Roll", ElementLayout{.position = {0.0f, -300.0f}});
    auto* credits = roll->gameObject().AddComponent<CreditsScroller>();
    credits->speed = 60.0f;
    credits->finalYPosition = 1000.0f;
    for (int i = 0; i < 3; ++i)
        world.engine.Frame(0.1);
    EXPECT_FLOAT_EQ(roll->anchoredPosition.y, -282.0f);
    roll->anchoredPosition.x = 40.0f;
    roll->gameObject().SetActive(false);
    world.engine.Frame(0.1);
    roll->gameObject().SetActive(true);
    EXPECT_FLOAT_EQ(roll->anchoredPosition.y, -300.0f);
    EXPECT_FLOAT_EQ(roll->anchoredPosition.x, 40.0f);
    world.engine.Frame(0.1);
    EXPECT_FLOAT_EQ(roll->anchoredPosition.y, -294.0f);
}

TEST(ScalingTextBox, BoxIsTheTextPlusPaddingOnBothSides) {
    struct Case {
        bool constructed; // the constructor's padding (20, 10), else the two below
        float xPadding, yPadding;
        glm::vec2 text, box;
    };
    for (const Case& c :
         {Case{true, 0, 0, {100, 30}, {140, 50}}, Case{false, 0.0f, 0.0f, {100, 30}, {100, 30}},
          Case{false, 5.0f, 2.5f, {64, 20}, {74, 25}}}) {
        SCOPED_TRACE(::testing::Message() << c.constructed << " " << c.xPadding << " " << c.yPadding);
        UiWorld world;
        RectTransform* box = world.Element("Box");
        RectTransform* label = world.Element("Label", ElementLayout{.size = c.text}, &box->gameObject());
        auto* scaler = box->gameObject().AddComponent<ScalingTextBox>();
        if (!c.constructed) {
            scaler->xPadding = c.xPadding;
            scaler->yPadding = c.yPadding;
        }
        scaler->affected = box;
        scaler->target = label;
        world.Frame(); // lays the text out
        world.Frame();
        test::ExpectNear2(box->rect().size, c.box);
        test::ExpectNear2(scaler->sizeVector, c.box);
    }
}

TEST(ScalingTextBox, FollowsATextSizedByItsFitter) {
    UiWorld world;
    RectTransform* box =
        world.Element("Box", ElementLayout{.anchorMin = {0.2f, 0.5f}, .anchorMax = {0.4f, 0.5f}});
    RectTransform* label = world.Element("Label", {}, &box->gameObject());
    auto* text = label->gameObject().AddComponent<Text>();
    text->text = "Kickturn";
    text->wordWrap = false;
    label->gameObject().AddComponent<ContentSizeFitter>();
    auto* scaler = box->gameObject().AddComponent<ScalingTextBox>();
    scaler->affected = box;
    scaler->target = label;
    world.Frame();
    world.Frame();
    const glm::vec2 one = label->rect().size;
    ASSERT_GT(one.x, 50.0f);
    // The box's anchors are apart: the size is what is drawn, not sizeDelta.
    test::ExpectNear2(box->rect().size, one + glm::vec2(40.0f, 20.0f));

    text->text = "Kickturn\nKickturn Kickturn";
    world.Frame();
    world.Frame();
    const glm::vec2 two = label->rect().size;
    EXPECT_GT(two.x, one.x * 1.5f);
    EXPECT_GT(two.y, one.y * 1.5f);
    test::ExpectNear2(box->rect().size, two + glm::vec2(40.0f, 20.0f));
}

// Frames of 1/16 s (exact in binary, so the timer lands on the duration).
constexpr double kStep = 0.0625;

class SimpleAnimateTest : public ::testing::Test {
protected:
    // A pop with a straight scale curve 0..1 and opacity 1..0 over t, enabled when the object is
    // activated (as a page shows it).
    SimpleAnimate* Make(float duration, bool autoDeactivate = true) {
        object = &world.Element("Badge")->gameObject();
        object->SetActive(false);
        group = object->AddComponent<CanvasGroup>();
        auto* pop = object->AddComponent<SimpleAnimate>();
        pop->popCurve = AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
        pop->alphaCurve = AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
        pop->canvasGroup = group;
        pop->duration = duration;
        pop->autoDeactivate = autoDeactivate;
        object->SetActive(true);
        return pop;
    }
    void Expect(float t) {
        SCOPED_TRACE(t);
        EXPECT_FLOAT_EQ(object->transform().localScale().x, t);
        EXPECT_FLOAT_EQ(object->transform().localScale().z, t);
        EXPECT_FLOAT_EQ(group->alpha, 1.0f - t);
    }

    UiWorld world;
    GameObject* object = nullptr;
    CanvasGroup* group = nullptr;
};

TEST_F(SimpleAnimateTest, FollowsTheCurvesFrameByFrameThenHides) {
    Make(0.25f);
    Expect(0.0f); // the first values are set when it is enabled
    // The last frame shown is t = 1, reached because the timer lands on the duration exactly.
    for (const float t : {0.25f, 0.5f, 0.75f, 1.0f}) {
        world.engine.Frame(kStep);
        Expect(t);
        EXPECT_TRUE(object->activeSelf());
    }
    world.engine.Frame(kStep);
    EXPECT_FALSE(object->activeSelf());
}

TEST_F(SimpleAnimateTest, DurationZeroShowsTheStartForOneFrame) {
    struct Case {
        float duration;
        bool autoDeactivate;
    };
    // A negative duration counts as 0: no division by it, no curve read past its start.
    for (const Case& c : {Case{0.0f, true}, Case{0.0f, false}, Case{-1.0f, true}}) {
        SCOPED_TRACE(::testing::Message() << c.duration << " " << c.autoDeactivate);
        Make(c.duration, c.autoDeactivate);
        Expect(0.0f);
        EXPECT_TRUE(object->activeSelf());
        world.engine.Frame(kStep);
        Expect(0.0f);
        EXPECT_EQ(object->activeSelf(), !c.autoDeactivate);
        world.engine.Frame(kStep);
        EXPECT_EQ(object->activeSelf(), !c.autoDeactivate);
    }
}

TEST_F(SimpleAnimateTest, EveryEnablingReplaysFromTheStartWithOneAnimationRunning) {
    SimpleAnimate* pop = Make(0.25f);
    world.engine.Frame(kStep);
    world.engine.Frame(kStep);
    Expect(0.5f);
    // Disabling the component alone leaves its routine running: enabling must stop it, or the old one
    // would go on writing and hide the object two frames early.
    pop->SetEnabled(false);
    pop->SetEnabled(true);
    Expect(0.0f);
    for (const float t : {0.25f, 0.5f, 0.75f, 1.0f}) {
        world.engine.Frame(kStep);
        Expect(t);
        ASSERT_TRUE(object->activeSelf()) << "hidden at t = " << t;
    }
    world.engine.Frame(kStep);
    EXPECT_FALSE(object->activeSelf());
    // Hidden at the end: showing it again plays it again.
    object->SetActive(true);
    Expect(0.0f);
    world.engine.Frame(kStep);
    Expect(0.25f);
}

// A back end that draws into a small picture and counts how often it is read.
class PictureBackend final : public RenderBackend {
public:
    explicit PictureBackend(int* reads) : reads_(reads) {}
    std::string name() const override { return "picture"; }
    void Draw(const RenderFrame&) override {}
    bool ReadPixels(Image& out) override {
        ++*reads_;
        out = Image(4, 2);
        return true;
    }

private:
    int* reads_;
};

class ScreenshotKey : public ::testing::Test {
protected:
    ScreenshotKey() { world.engine.Service<Renderer>().SetBackend(std::make_unique<PictureBackend>(&reads)); }
    // A screenshot key with its screen-capture utility on another object, or on its own when `own`.
    Screenshotter* Make(bool own = false) {
        GameObject* key = GameObject::Create("Screenshot Key");
        auto* shooter = key->AddComponent<Screenshotter>();
        if (own) {
            key->AddComponent<ScreenCapture>();
        } else {
            shooter->comp = GameObject::Create("Capture")->AddComponent<ScreenCapture>();
        }
        return shooter;
    }
    void Press(Key key, bool down) {
        world.engine.Service<InputSystem>().InjectKey(key, down);
        world.Frame();
    }
    void ServeRequests() {
        world.engine.Service<ScreenshotRequests>().SetSaver(
            [this](int id, const Image& pixels) { saved.emplace_back(id, pixels.width); });
    }

    UiWorld world;
    int reads = 0;
    std::vector<std::pair<int, int>> saved; // capture id, picture width
};

TEST_F(ScreenshotKey, LeftShiftPressCapturesTheNextFrameOnceWithIdZero) {
    for (const bool own : {false, true}) {
        SCOPED_TRACE(own);
        saved.clear();
        Screenshotter* shooter = Make(own);
        ServeRequests();
        Press(Key::RightShift, true); // not the screenshot key
        Press(Key::RightShift, false);
        EXPECT_TRUE(saved.empty());
        Press(Key::LeftShift, true); // asks during this frame's update; its drawing is captured
        EXPECT_EQ(saved, (std::vector<std::pair<int, int>>{{0, 4}}));
        world.Frame(); // held: no second picture
        Press(Key::LeftShift, false);
        EXPECT_EQ(saved.size(), 1u);
        shooter->gameObject().SetActive(false);
    }
}

TEST_F(ScreenshotKey, DoesNothingHeadlessOrWithoutACaptureUtility) {
    Make(); // headless: nobody serves requests
    GameObject::Create("Bare Key")->AddComponent<Screenshotter>();
    Press(Key::LeftShift, true);
    Press(Key::LeftShift, false);
    EXPECT_EQ(reads, 0) << "a request was sent to the renderer with no window to save it";

    ServeRequests(); // a window, but this key has no utility: only the other key's picture
    Press(Key::LeftShift, true);
    EXPECT_EQ(saved.size(), 1u);
}

} // namespace
} // namespace kt
