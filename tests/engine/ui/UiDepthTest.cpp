// Interface depth: an element's z draws it in perspective about the canvas's centre.
#include "engine/ui/UiTestWorld.h"

#include "engine/ui/Text.h"

namespace kt {
namespace {

using test::ExpectNear2;
using test::UiWorld;

TEST(UiDepth, ZScalesTheElementAboutTheCanvasCentre) {
    struct Case {
        float z;
        float perspective; // the canvas's perspectiveDistance
        float scale;       // expected depth scale
    };
    // 1920x1080: a canvas unit is a pixel, the centre is (960, 540).
    for (const Case& c : {Case{0.0f, 500.0f, 1.0f}, Case{1000.0f, 500.0f, 1.0f / 3.0f},
                          Case{250.0f, 1000.0f, 0.8f}, Case{-250.0f, 500.0f, 2.0f},
                          Case{-5000.0f, 500.0f, Canvas::kMaxDepthScale}, Case{1000.0f, 0.0f, 1.0f}}) {
        SCOPED_TRACE(testing::Message() << "z " << c.z << " perspective " << c.perspective);
        UiWorld w;
        w.canvas->perspectiveDistance = c.perspective;
        RectTransform* box = w.Picture("Box", {.position = {600, 300}, .size = {200, 100}})->rectTransform();
        box->transform().SetLocalPosition({600, 300, c.z});
        UiImage* label = w.Picture("Label", {.size = {50, 50}}, &box->gameObject());
        w.Frame();
        const glm::vec2 centre(960, 540), flat(960 + 600, 540 - 300);
        ExpectNear2(box->screenCenter(), centre + (flat - centre) * c.scale, 1e-2f);
        ExpectNear2(box->screenCorners()[3] - box->screenCorners()[1], glm::vec2(200, 100) * c.scale, 1e-2f);
        // A child goes with its parent's depth.
        ExpectNear2(label->rectTransform()->screenCenter(), box->screenCenter(), 1e-2f);
        // What is drawn is what pointers hit.
        EXPECT_TRUE(box->ContainsScreenPoint(box->screenCenter() + glm::vec2(95, 45) * c.scale));
        EXPECT_FALSE(box->ContainsScreenPoint(box->screenCenter() + glm::vec2(105, 0) * c.scale));
        // The quads are the drawn rectangle.
        ASSERT_EQ(w.Quads().size(), 2u);
        ExpectNear2(w.Quads()[0].corners[1], box->screenCorners()[1], 1e-2f);
    }
}

TEST(UiDepth, ElementsAtZeroDrawAsOnAFlatCanvas) {
    std::vector<UiQuad> drawn[2];
    for (int flat = 0; flat < 2; ++flat) {
        UiWorld w({1280, 720});
        if (flat) w.canvas->perspectiveDistance = 0.0f;
        RectTransform* panel =
            w.Picture("Panel", {.position = {-300, 200}, .size = {400, 300}})->rectTransform();
        panel->transform().SetLocalScale({1.5f, 0.5f, 1.0f});
        w.Picture("Inner", {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .size = {-20, -20}},
                  &panel->gameObject());
        w.Frame();
        drawn[flat] = w.Quads();
    }
    ASSERT_EQ(drawn[0].size(), drawn[1].size());
    for (size_t i = 0; i < drawn[0].size(); ++i)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(drawn[0][i].corners[k], drawn[1][i].corners[k]) << "quad " << i << " corner " << k;
}

} // namespace
} // namespace kt
