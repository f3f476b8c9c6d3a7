// On-screen sticks under several fingers at once.
#include "engine/ui/UiTestWorld.h"

#include "engine/input/Input.h"
#include "engine/ui/OnScreenStick.h"

namespace kt {
namespace {

using test::ExpectNear2;
using test::UiWorld;

TEST(UiStick, TwoFingersHoldTwoSticksEachClampedAndRecentredOnRelease) {
    UiWorld w;
    // 200-unit pads at the lower corners, range 50: centres at (360, 840) and (1560, 840) on screen.
    const auto makeStick = [&](const char* name, float x) {
        UiImage* pad = w.Picture(name, {.position = {x, -300}, .size = {200, 200}});
        auto* stick = pad->gameObject().AddComponent<OnScreenStick>();
        stick->movementRange = 50.0f;
        stick->handle = w.Picture("Knob", {.size = {60, 60}}, &pad->gameObject())->rectTransform();
        return stick;
    };
    OnScreenStick* steer = makeStick("Steer", -600);
    OnScreenStick* tricks = makeStick("Tricks", 600);
    tricks->customControllerElement = "TrickStick";
    const glm::vec2 left(360, 840), right(1560, 840);
    w.Frame();

    w.ui().PointerDown(11, left + glm::vec2(10, 0));
    w.ui().PointerDown(12, right + glm::vec2(0, -20)); // up the screen is +y of the stick
    w.Frame();
    ExpectNear2(steer->value(), {0.2f, 0.0f});
    ExpectNear2(tricks->value(), {0.0f, 0.4f});
    EXPECT_EQ(steer->pointerId(), 11);
    EXPECT_EQ(tricks->pointerId(), 12);

    // Beyond the range the offset stops at the circle; exactly on it reads full.
    w.ui().PointerMove(11, left + glm::vec2(300, 0));
    w.ui().PointerMove(12, right + glm::vec2(30, -40));
    w.Frame();
    ExpectNear2(steer->value(), {1.0f, 0.0f});
    ExpectNear2(tricks->value(), {0.6f, 0.8f});
    ExpectNear2(steer->handle->anchoredPosition, {50.0f, 0.0f});
    w.Frame(); // the custom controller applies what was set at the start of the next frame
    ExpectNear2(Input::GetCustomController(0).GetAxis2D("TrickStick"), {0.6f, 0.8f});

    // A third finger on a held stick does not take it over.
    w.ui().PointerDown(13, left);
    w.ui().PointerMove(13, left + glm::vec2(-40, 0));
    w.Frame();
    ExpectNear2(steer->value(), {1.0f, 0.0f});

    // Letting go recentres that stick and its knob only.
    w.ui().PointerUp(11, left + glm::vec2(300, 0));
    w.Frame();
    EXPECT_FALSE(steer->isHeld());
    ExpectNear2(steer->value(), {0.0f, 0.0f});
    ExpectNear2(steer->handle->anchoredPosition, {0.0f, 0.0f});
    ExpectNear2(tricks->value(), {0.6f, 0.8f});
    w.ui().PointerUp(12, right);
    w.Frame();
    w.Frame();
    ExpectNear2(Input::GetCustomController(0).GetAxis2D("TrickStick"), {0.0f, 0.0f});
}

} // namespace
} // namespace kt
