// The game's interface as shipped (the touch canvas, the landing verdict panel, the input hints) on a
// main camera whose 16:9 keeper letterboxes or pillarboxes the picture: at every window size each panel
// and touch control lies inside the camera's viewport, and a finger at a control's drawn centre
// reaches that control.
#include "game/presentation/camera/CameraAspectRatioScaler.h"

#include "game/skater/RiderTestWorld.h"

#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace kt::ridertest {
namespace {

class InterfaceFit : public RiderWorld {
protected:
    // A world at `screen` with a letterboxing main camera, a rider and the three interface templates.
    void Build(glm::ivec2 screen, bool touch) {
        NewWorld();
        engine().Service<Renderer>().SetDrawableSize(screen);
        engine().Service<Platform>().touchInput = touch;
        GameObject* cameraObject = GameObject::Create("Main Camera");
        cameraObject->SetTag("MainCamera");
        camera = cameraObject->AddComponent<Camera>();
        cameraObject->AddComponent<CameraAspectRatioScaler>();
        Plane();
        Spawn({0, 0.5f, 0});
        for (const char* name : {"touch_canvas", "ui_landing_display", "input_hints"})
            ASSERT_NE(Instantiate(TemplateRef{name}), nullptr) << name;
        Step();
        Step(); // the keeper has fitted the viewport and the interface has been drawn with it
    }

    // The camera's viewport in screen pixels with the origin top-left (as rectangles report them).
    std::pair<glm::vec2, glm::vec2> Viewport() {
        const glm::ivec2 screen = engine().Service<Renderer>().drawableSize();
        const glm::vec4 v(camera->PixelRect(screen));
        return {{v.x, screen.y - v.y - v.w}, {v.x + v.z, screen.y - v.y}};
    }

    void ExpectInside(const char* path) {
        SCOPED_TRACE(path);
        GameObject* object = engine().world().Find(path);
        ASSERT_NE(object, nullptr);
        const RectTransform* rt = object->GetComponent<RectTransform>();
        ASSERT_NE(rt, nullptr);
        ASSERT_TRUE(object->activeInHierarchy());
        const auto [lo, hi] = Viewport();
        for (const glm::vec2& p : rt->screenCorners()) {
            EXPECT_GE(p.x, lo.x - 0.5f);
            EXPECT_LE(p.x, hi.x + 0.5f);
            EXPECT_GE(p.y, lo.y - 0.5f);
            EXPECT_LE(p.y, hi.y + 0.5f);
        }
    }
    glm::vec2 CentreOf(const char* path) {
        return engine().world().Find(path)->GetComponent<RectTransform>()->screenCenter();
    }

    UiSystem& ui() { return engine().Service<UiSystem>(); }
    static Player& player() { return Input::GetPlayer("Default"); }

    Camera* camera = nullptr;
};

const glm::ivec2 kScreens[] = {{800, 600}, {1280, 720}, {1920, 1080}, {2560, 1080}, {1080, 1920}};

TEST_F(InterfaceFit, PanelsAndTouchControlsStayInTheCamerasPicture) {
    for (const glm::ivec2 screen : kScreens) {
        SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
        Build(screen, true);
        const auto [lo, hi] = Viewport();
        ASSERT_LT(hi.x - lo.x, static_cast<float>(screen.x) + 0.5f);
        if (screen != glm::ivec2(1280, 720) && screen != glm::ivec2(1920, 1080)) {
            ASSERT_TRUE(hi.x - lo.x < screen.x - 1 || hi.y - lo.y < screen.y - 1) << "this window has bars";
        }

        // The verdict panel, shown as after a landing.
        engine().world().Find("Landing Display/Panel")->SetActive(true);
        ui().LayoutNow();
        ExpectInside("Landing Display/Panel");

        ExpectInside("Touch Canvas/Steer Stick");
        ExpectInside("Touch Canvas/Pump Button");
        engine().world().Find("Touch Canvas/Trick Stick")->SetActive(true);
        ui().LayoutNow();
        ExpectInside("Touch Canvas/Trick Stick");
        engine().world().Find("Touch Canvas/Trick Stick")->SetActive(false);
        Step();

        // Fingers at the drawn centres: the pump button holds "Pump", the steering stick steers.
        ui().PointerDown(1, CentreOf("Touch Canvas/Pump Button"));
        const glm::vec2 steer = CentreOf("Touch Canvas/Steer Stick");
        ui().PointerDown(2, steer);
        ui().PointerMove(2, steer + glm::vec2(100, 0));
        Step();
        EXPECT_TRUE(player().GetButton("Pump"));
        EXPECT_GT(player().GetAxisRaw("Steer"), 0.0f);
        ui().PointerUp(1, CentreOf("Touch Canvas/Pump Button"));
        ui().PointerUp(2, steer);
        Step();
        EXPECT_FALSE(player().GetButton("Pump"));
        EXPECT_EQ(player().GetAxisRaw("Steer"), 0.0f);

        // A finger on the bar beside the picture reaches nothing.
        if (lo.x >= 1.0f) {
            ui().PointerDown(3, {lo.x * 0.5f, hi.y - 10.0f});
            Step();
            EXPECT_FALSE(ui().IsPointerOverUi(3));
            ui().PointerUp(3, {lo.x * 0.5f, hi.y - 10.0f});
            Step();
        }
    }
}

TEST_F(InterfaceFit, InputHintsStayInTheCamerasPicture) {
    for (const glm::ivec2 screen : kScreens) {
        SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
        Build(screen, false);
        ExpectInside("Input Hints/Keyboard Hint");
    }
}

} // namespace
} // namespace kt::ridertest
