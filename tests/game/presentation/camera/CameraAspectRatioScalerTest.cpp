// The 16:9 viewport keeper: the viewport for screens of either shape, a resize in the middle of a run,
// and a minimised window (no height) that keeps the last picture.
#include "game/presentation/camera/CameraAspectRatioScaler.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

#include "TestEngine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kt {
namespace {

void ExpectRect(const glm::vec4& actual, const glm::vec4& expected) {
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(std::isfinite(actual[i]));
        EXPECT_NEAR(actual[i], expected[i], 1e-6f) << "component " << i;
    }
}

// Each row is one frame in a single run: the screen is resized to `size` and the viewport must then be
// `rect`. The first row is fitted before the first frame; a screen without area leaves the viewport as
// it was, and the next real size is fitted again.
TEST(CameraAspectRatioScaler, FitsSixteenByNineIntoEveryScreen) {
    Engine engine(test::Options());
    Renderer& renderer = engine.Service<Renderer>();
    renderer.SetDrawableSize({1920, 1080});
    GameObject* object = GameObject::Create("Main Camera");
    auto* camera = object->AddComponent<Camera>();
    auto* scaler = object->AddComponent<CameraAspectRatioScaler>();

    struct Case {
        glm::ivec2 size;
        glm::vec4 rect;
    };
    for (const Case& c : {
             Case{{1920, 1080}, {0, 0, 1, 1}},          // exactly 16:9: the whole screen
             Case{{2400, 1080}, {0.1f, 0, 0.8f, 1}},    // wider: bars left and right
             Case{{1440, 1080}, {0, 0.125f, 1, 0.75f}}, // narrower (4:3): bars above and below
             Case{{1440, 0}, {0, 0.125f, 1, 0.75f}},    // minimised: kept
             Case{{0, 0}, {0, 0.125f, 1, 0.75f}},
             Case{{2400, 1080}, {0.1f, 0, 0.8f, 1}}, // restored: fitted again
             Case{{1280, 720}, {0, 0, 1, 1}},
             Case{{1080, 1920}, {0, 0.341796875f, 1, 0.31640625f}}, // a phone held upright
         }) {
        SCOPED_TRACE(testing::Message() << c.size.x << "x" << c.size.y);
        renderer.SetDrawableSize(c.size);
        engine.Frame(0.02);
        ExpectRect(camera->rect, c.rect);
    }
    EXPECT_EQ(scaler->screenWBuffer, 1080);
    EXPECT_EQ(scaler->screenHBuffer, 1920);
}

// Without a camera on its object the keeper does nothing, whatever the screen does.
TEST(CameraAspectRatioScaler, WithoutACameraDoesNothing) {
    Engine engine(test::Options());
    auto* scaler = GameObject::Create("No Camera")->AddComponent<CameraAspectRatioScaler>();
    engine.Service<Renderer>().SetDrawableSize({2400, 1080});
    engine.RunFrames(2, 0.02);
    EXPECT_EQ(scaler->cam.Get(), nullptr);
    EXPECT_EQ(scaler->screenWBuffer, 0);
}

} // namespace
} // namespace kt
