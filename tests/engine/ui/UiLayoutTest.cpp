// Where elements land on screen: anchors, pivots, canvas scaling, nesting, and the drawing order.
#include "engine/ui/UiTestWorld.h"

#include "engine/math/Math.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"

#include <cmath>

namespace kt {
namespace {

using test::ElementLayout;
using test::ExpectNear2;
using test::UiWorld;

TEST(UiLayout, AnchorsAndPivotsPlaceElementsAtEveryScreenSize) {
    struct Case {
        glm::ivec2 screen;
        float scale; // pixels per canvas unit with the 1920x1080 reference, half width half height
    };
    for (const Case& c :
         {Case{{1920, 1080}, 1.0f}, Case{{1280, 720}, 2.0f / 3.0f}, Case{{2400, 1080}, std::sqrt(1.25f)}}) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
        UiWorld w(c.screen);
        const float s = c.scale, W = static_cast<float>(c.screen.x), H = static_cast<float>(c.screen.y);
        RectTransform* centred =
            w.Picture("Centred", {.position = {100, 50}, .size = {200, 100}})->rectTransform();
        RectTransform* topLeft = w.Picture("TopLeft", {.anchorMin = {0, 1},
                                                       .anchorMax = {0, 1},
                                                       .pivot = {0, 1},
                                                       .position = {20, -20},
                                                       .size = {300, 60}})
                                     ->rectTransform();
        RectTransform* stretched =
            w.Picture("Stretched", {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .size = {-40, -40}})
                ->rectTransform();
        RectTransform* bottomRight = w.Picture("BottomRight", {.anchorMin = {1, 0},
                                                               .anchorMax = {1, 0},
                                                               .pivot = {1, 0},
                                                               .position = {-10, 10},
                                                               .size = {50, 50}})
                                         ->rectTransform();
        w.Frame();

        EXPECT_NEAR(w.canvas->currentScaleFactor(), s, 1e-5f);
        ExpectNear2(w.canvas->size(), {W / s, H / s}, 1e-2f);

        // Corners: [1] top-left, [3] bottom-right, in screen pixels with y down.
        const glm::vec2 centre(W / 2 + 100 * s, H / 2 - 50 * s);
        ExpectNear2(centred->screenCorners()[1], centre - glm::vec2(100, 50) * s);
        ExpectNear2(centred->screenCorners()[3], centre + glm::vec2(100, 50) * s);
        ExpectNear2(topLeft->screenCorners()[1], glm::vec2(20, 20) * s);
        ExpectNear2(topLeft->screenCorners()[3], glm::vec2(320, 80) * s);
        ExpectNear2(stretched->screenCorners()[1], glm::vec2(20, 20) * s);
        ExpectNear2(stretched->screenCorners()[3], glm::vec2(W, H) - glm::vec2(20, 20) * s);
        ExpectNear2(stretched->size(), glm::vec2(W / s, H / s) - glm::vec2(40, 40), 1e-2f);
        ExpectNear2(bottomRight->screenCorners()[3], glm::vec2(W, H) - glm::vec2(10, 10) * s);
        // Canvas units: origin at the bottom-left, y up.
        ExpectNear2(topLeft->canvasCorners()[1], {20, H / s - 20}, 1e-2f);

        // The quads are the rectangles, in the order bottom-left, top-left, top-right, bottom-right.
        ASSERT_EQ(w.Quads().size(), 4u);
        const UiQuad& q = w.Quads()[0];
        ExpectNear2(q.corners[0], {centre.x - 100 * s, centre.y + 50 * s});
        ExpectNear2(q.corners[1], {centre.x - 100 * s, centre.y - 50 * s});
        ExpectNear2(q.corners[2], {centre.x + 100 * s, centre.y - 50 * s});
        ExpectNear2(q.corners[3], {centre.x + 100 * s, centre.y + 50 * s});
    }
}

// A canvas lays itself out in the main camera's viewport, as the renderer draws it: a 16:9 picture in
// a letterboxed or pillarboxed window keeps corner elements inside the picture, and a pointer at an
// element's drawn centre reaches it. An overlay canvas, or one with no camera, covers the drawable.
TEST(UiLayout, CanvasFillsTheMainCamerasViewport) {
    struct Case {
        glm::ivec2 screen;
        glm::vec4 rect; // the camera's, screen fractions (what a 16:9 keeper sets)
    };
    for (const Case& c : {Case{{800, 600}, {0, 0.125f, 1, 0.75f}}, Case{{1280, 720}, {0, 0, 1, 1}},
                          Case{{1920, 1080}, {0, 0, 1, 1}}, Case{{2560, 1080}, {0.125f, 0, 0.75f, 1}},
                          Case{{1080, 1920}, {0, 0.341796875f, 1, 0.31640625f}}}) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
        UiWorld w(c.screen);
        GameObject* cameraObject = GameObject::Create("Main Camera");
        cameraObject->SetTag("MainCamera");
        Camera* camera = cameraObject->AddComponent<Camera>();
        camera->rect = c.rect;
        const glm::vec4 viewport(w.engine.Service<Renderer>().ViewOf(*camera).viewport);
        ASSERT_EQ(glm::vec4(camera->PixelRect(c.screen)), viewport) << "the renderer's rounding";

        RectTransform* corner[4];
        const glm::vec2 anchors[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        for (int i = 0; i < 4; ++i)
            corner[i] = w.Picture("Corner" + std::to_string(i), {.anchorMin = anchors[i],
                                                                 .anchorMax = anchors[i],
                                                                 .pivot = anchors[i],
                                                                 .size = {240, 240}})
                            ->rectTransform();
        Button* button = corner[2]->gameObject().AddComponent<Button>();
        int downs = 0;
        button->onPointerDown.AddListener([&] { ++downs; });
        w.Frame();

        EXPECT_EQ(w.canvas->pixelRect(), viewport);
        const float scale = CanvasScaleFor({viewport.z, viewport.w}, {1920, 1080}, 0.5f);
        EXPECT_NEAR(w.canvas->currentScaleFactor(), scale, 1e-5f);
        ExpectNear2(w.canvas->size(), glm::vec2(viewport.z, viewport.w) / scale, 1e-2f);
        // The viewport in screen pixels, y down: each corner element touches its corner of it.
        const float H = static_cast<float>(c.screen.y);
        const glm::vec2 lo(viewport.x, H - viewport.y - viewport.w),
            hi(viewport.x + viewport.z, H - viewport.y);
        const glm::vec2 expected[4] = {{lo.x, hi.y}, {lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            ExpectNear2(corner[i]->screenCorners()[i], expected[i], 1e-2f);
            for (const glm::vec2& p : corner[i]->screenCorners()) {
                EXPECT_GE(p.x, lo.x - 1e-2f);
                EXPECT_LE(p.x, hi.x + 1e-2f);
                EXPECT_GE(p.y, lo.y - 1e-2f);
                EXPECT_LE(p.y, hi.y + 1e-2f);
            }
        }
        ExpectNear2(corner[1]->canvasCorners()[1], {0, w.canvas->size().y}, 1e-2f);
        EXPECT_EQ(w.ui().Raycast(corner[2]->screenCenter()), corner[2]->gameObject().GetComponent<UiImage>());
        w.ui().PointerDown(1, corner[2]->screenCenter());
        w.Frame();
        EXPECT_EQ(downs, 1) << "a finger on the drawn button reaches it";

        // Without a camera, or as an overlay, the canvas covers the whole drawable.
        const glm::vec4 whole(0, 0, c.screen.x, c.screen.y);
        camera->SetEnabled(false);
        w.Frame();
        EXPECT_EQ(w.canvas->pixelRect(), whole);
        camera->SetEnabled(true);
        w.canvas->renderMode = Canvas::RenderMode::ScreenSpaceOverlay;
        w.Frame();
        EXPECT_EQ(w.canvas->pixelRect(), whole);
        ExpectNear2(corner[0]->screenCorners()[0], {0, H}, 1e-2f);
    }
}

TEST(UiLayout, MatchFactorBlendsWidthAndHeight) {
    struct Case {
        float match, scale;
    };
    for (const Case& c : {Case{0.0f, 1.25f}, Case{1.0f, 1.0f}, Case{0.5f, std::sqrt(1.25f)}}) {
        SCOPED_TRACE(c.match);
        EXPECT_NEAR(CanvasScaleFor({2400, 1080}, {1920, 1080}, c.match), c.scale, 1e-5f);
    }
    UiWorld w({1000, 500});
    w.canvas->scaleMode = Canvas::ScaleMode::ConstantPixelSize;
    w.canvas->scaleFactor = 2.0f;
    RectTransform* box = w.Picture("Box", {.size = {10, 10}})->rectTransform();
    w.Frame();
    ExpectNear2(box->screenCorners()[1], {490, 240});
}

TEST(UiLayout, ChildrenFollowTheirParentsScaleRotationAndPivot) {
    UiWorld w;
    // A half-size panel; its child keeps 10 units from each edge of it.
    UiImage* panel = w.Picture("Panel", {.size = {400, 200}});
    panel->transform().SetLocalScale({0.5f, 0.5f, 1.0f});
    RectTransform* inset = w.Picture("Inset", {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .size = {-20, -20}},
                                     &panel->gameObject())
                               ->rectTransform();
    // Turned a quarter to the left about its centre: its bottom-left corner goes to the bottom-right.
    UiImage* turned = w.Picture("Turned", {.size = {200, 100}});
    turned->transform().SetLocalRotation(AngleAxis(90.0f, kForward));
    // Grown about a bottom-left pivot: that corner stays put.
    UiImage* grown = w.Picture("Grown", {.anchorMin = {0, 0},
                                         .anchorMax = {0, 0},
                                         .pivot = {0, 0},
                                         .position = {100, 100},
                                         .size = {50, 50}});
    grown->transform().SetLocalScale({2.0f, 2.0f, 1.0f});
    w.Frame();

    ExpectNear2(inset->size(), {380, 180});
    ExpectNear2(inset->screenCorners()[1], {960 - 95, 540 - 45});
    ExpectNear2(inset->screenCorners()[3], {960 + 95, 540 + 45});
    ExpectNear2(turned->rectTransform()->screenCorners()[0], {960 + 50, 540 + 100});
    ExpectNear2(turned->rectTransform()->screenCorners()[2], {960 - 50, 540 - 100});
    // Pointers hit the turned shape, not its unturned box.
    EXPECT_EQ(w.ui().Raycast({960, 630}), turned);
    EXPECT_EQ(w.ui().Raycast({1040, 540}), inset->gameObject().GetComponent<UiImage>());
    ExpectNear2(grown->rectTransform()->screenCorners()[0], {100, 980});
    ExpectNear2(grown->rectTransform()->screenCorners()[2], {200, 880});
}

TEST(UiLayout, AnchoredPositionAndTransformPositionMoveTogether) {
    UiWorld w;
    RectTransform* box = w.Picture("Box", {.position = {100, 50}, .size = {20, 20}})->rectTransform();
    RectTransform* corner =
        w.Picture("Corner",
                  {.anchorMin = {0, 1}, .anchorMax = {0, 1}, .pivot = {0, 1}, .position = {20, -20}})
            ->rectTransform();
    w.Frame();
    // World positions under a top-level canvas are screen pixels, y up.
    test::ExpectNear(box->transform().position(), {1060, 590, 0}, 1e-3f);
    test::ExpectNear(corner->transform().localPosition(), {-940, 520, 0}, 1e-3f);

    // A tween moving the Transform moves the element, and anchoredPosition follows ...
    box->transform().SetLocalPosition({300, 50, 7});
    w.Frame();
    ExpectNear2(box->anchoredPosition, {300, 50});
    // (z 7 puts it a little behind the canvas plane: drawn in depth, a little towards the centre.)
    ExpectNear2(box->screenCenter(),
                glm::vec2(960, 540) + glm::vec2(300, -50) * w.canvas->DepthScaleAt(7.0f));
    EXPECT_EQ(box->transform().localPosition().z, 7.0f);
    // ... and code setting anchoredPosition moves the Transform.
    box->anchoredPosition = {0, 0};
    w.Frame();
    test::ExpectNear(box->transform().localPosition(), {0, 0, 7}, 1e-4f);
    // A world move (a follower) lands on the screen pixel it names.
    box->transform().SetPosition({400, 300, 0});
    w.Frame();
    ExpectNear2(box->screenCenter(), {400, 780});

    // A new screen size keeps the anchored offset, not the Transform's position.
    w.engine.Service<Renderer>().SetDrawableSize({1280, 720});
    w.Frame();
    ExpectNear2(corner->anchoredPosition, {20, -20});
    ExpectNear2(corner->screenCorners()[1], glm::vec2(20, 20) * (2.0f / 3.0f));
}

TEST(UiDrawOrder, ChildrenOverParentsSiblingsInOrderCanvasesBySortingOrder) {
    UiWorld w;
    // A second canvas, made first but sorted above.
    GameObject* overlayObject = GameObject::Create("Overlay");
    Canvas* overlay = overlayObject->AddComponent<Canvas>();
    overlay->sortingOrder = 1;
    const auto marker = [](int i) { return Color{static_cast<float>(i) / 10.0f, 0, 0, 1}; };
    w.Picture("OnTop", {}, overlayObject, marker(9));
    UiImage* parent = w.Picture("Parent", {}, nullptr, marker(1));
    UiImage* first = w.Picture("First", {}, &parent->gameObject(), marker(2));
    w.Picture("Grandchild", {}, &first->gameObject(), marker(3));
    UiImage* second = w.Picture("Second", {}, &parent->gameObject(), marker(4));
    w.Frame();

    const auto order = [&] {
        std::vector<int> out;
        for (const UiQuad& q : w.Quads())
            out.push_back(static_cast<int>(std::lround(q.color.r * 10)));
        return out;
    };
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 3, 4, 9}));

    second->transform().SetAsFirstSibling();
    overlay->sortingOrder = -1;
    w.Frame();
    EXPECT_EQ(order(), (std::vector<int>{9, 1, 4, 2, 3}));

    first->gameObject().SetActive(false);
    w.Frame();
    EXPECT_EQ(order(), (std::vector<int>{9, 1, 4}));
}

} // namespace
} // namespace kt
