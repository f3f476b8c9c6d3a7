// The scene passes of the GL back end, end to end: objects in a world, drawn by the renderer, read
// back as pixels.
#include "RenderSceneFixture.h"

#include "engine/render/RenderSettings.h"

#include <glm/gtc/quaternion.hpp>

namespace kt::test {
namespace {

TEST_F(RenderScene, LitBoxShowsItsColourInTheMiddleAndSkyAround) {
    AddCamera({0, 0, -5}, {0, 0, 0});
    AddSun(glm::normalize(glm::vec3(0.2f, -0.4f, 1.0f))); // from behind the camera
    AddBox({0, 0, 0}, {2, 2, 2}, Color::Red);
    const Image image = Draw();
    const Rgb middle = At(image, kWidth / 2, kHeight / 2);
    // Lit beyond the ambient light alone (0.42 of red).
    EXPECT_GT(middle.r, 170);
    EXPECT_LT(middle.g, 40);
    EXPECT_LT(middle.b, 40);
    // The top corners see the upper sky, bluer than its horizon; the bottom ones the sky's ground colour.
    const Rgb top = At(image, 1, 1), bottom = At(image, 1, kHeight - 2);
    EXPECT_GT(top.b, top.r + 30);
    const EnvironmentState env;
    EXPECT_NEAR(bottom.r, env.skyGround.r * 255, 25);
}

TEST_F(RenderScene, PositiveXIsOnTheRightOfTheScreen) {
    // The world is left-handed: a camera looking along +z with +y up has +x to its right.
    AddCamera({0, 0, -6}, {0, 0, 0});
    AddBox({2, 0, 0}, {1, 1, 1}, Color::Red, "Unlit");
    AddBox({0, 2, 0}, {1, 1, 1}, Color::Blue, "Unlit");
    const Image image = Draw();
    long redX = 0, redCount = 0, blueY = 0, blueCount = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Rgb c = At(image, x, y);
            if (c.r > 200 && c.g < 50 && c.b < 50) redX += x, ++redCount;
            if (c.b > 200 && c.r < 50 && c.g < 50) blueY += y, ++blueCount;
        }
    ASSERT_GT(redCount, 0);
    ASSERT_GT(blueCount, 0);
    EXPECT_GT(redX / redCount, kWidth / 2 + 10);
    EXPECT_LT(blueY / blueCount, kHeight / 2 - 10);
}

TEST_F(RenderScene, PixelsOutsideEveryViewportStayBlack) {
    // A 16:9 band across a 4:3 drawable, and a second camera in the top-right corner that clears to
    // its own colour instead of drawing sky.
    renderer_->SetDrawableSize({160, 120});
    Camera* band = AddCamera({0, 0, -5}, {0, 0, 0});
    Draw(); // sky over the whole drawable first: the bars must be cleared, not merely left alone
    band->rect = {0.0f, 0.125f, 1.0f, 0.75f};
    Camera* corner = AddCamera({0, 0, -5}, {0, 0, 0}, {0.75f, 0.75f, 0.25f, 0.25f});
    corner->gameObject().SetTag("Untagged");
    corner->clearFlags = Camera::ClearFlags::SolidColor;
    corner->backgroundColor = Color::Green;
    corner->depth = 1.0f;
    const Image image = Draw();
    for (int x : {0, 40, 80, 110})
        for (int y : {0, 7, 14, 105, 112, 119}) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(Brightness(At(image, x, y)), 0);
        }
    EXPECT_GT(Brightness(At(image, 40, 60)), 200); // sky inside the band
    const Rgb green = At(image, 150, 20);          // the corner camera, drawn over the band
    EXPECT_GT(green.g, 240);
    EXPECT_LT(green.r + green.b, 10);
}

TEST_F(RenderScene, ShadowDarkensTheGroundUnderACaster) {
    struct Case {
        bool castShadows;
        bool darker;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.castShadows);
        Reset();
        AddCamera({0, 8, -4}, {0, 0, 0});
        const glm::vec3 sun = glm::normalize(glm::vec3(1, -1, 0));
        AddSun(sun);
        AddGround(30, Color{0.6f, 0.6f, 0.6f, 1});
        AddBox({0, 1.5f, 0}, {1, 1, 1}, Color::Red)->castShadows = c.castShadows;
        const Image image = Draw();
        // The box's shadow falls 1.5 m towards +x; the same spot at -x is in the sun.
        const int shaded = Brightness(At(image, PixelOf({1.5f, 0, 0})));
        const int lit = Brightness(At(image, PixelOf({-1.5f, 0, 0})));
        if (c.darker)
            EXPECT_LT(shaded, lit * 0.75);
        else
            EXPECT_NEAR(shaded, lit, lit * 0.05);
    }
}

TEST_F(RenderScene, CullingDropsItemsOutsideTheViewAndTheShadowVolume) {
    AddCamera({0, 1, 0}, {0, 1, 10});
    AddSun(glm::normalize(glm::vec3(0.3f, -1, 0.2f)));
    AddBox({0, 1, 5}, {1, 1, 1}, Color::Red);   // in view
    AddBox({0, 1, -5}, {1, 1, 1}, Color::Red);  // behind the camera, near: still casts into the view
    AddBox({300, 1, 0}, {1, 1, 1}, Color::Red); // far aside: neither drawn nor casting
    Draw();
    const RenderStats stats = renderer_->backend().stats();
    EXPECT_EQ(stats.itemsDrawn, 1);
    EXPECT_EQ(stats.itemsCulled, 2);
    EXPECT_EQ(stats.shadowCasters, 2);
}

TEST_F(RenderScene, ChangedMeshesAndTexturesAreUploadedAgain) {
    AddCamera({0, 0, -5}, {0, 0, 0});
    auto mesh = std::make_shared<Mesh>();
    MeshBuilder::Box(*mesh, {2, 2, 2}, Color::Red);
    mesh->MarkChanged();
    Image picture(2, 2);
    for (size_t i = 0; i < picture.rgba.size(); ++i)
        picture.rgba[i] = 255;
    auto texture = std::make_shared<Texture>(picture);
    auto material = std::make_shared<Material>("Unlit");
    material->SetTexture("_MainTex", texture);
    AddMesh(mesh, material);

    const Rgb first = At(Draw(), kWidth / 2, kHeight / 2);
    const RenderStats before = renderer_->backend().stats();
    EXPECT_GT(first.r, 250);
    EXPECT_LT(first.g, 5);

    for (Vertex& v : mesh->vertices)
        v.color = Color::White;
    mesh->MarkChanged();
    for (size_t i = 0; i < picture.rgba.size(); i += 4)
        picture.rgba[i] = 0; // cyan
    std::const_pointer_cast<Texture>(texture)->SetImage(picture);
    const Rgb second = At(Draw(), kWidth / 2, kHeight / 2);
    const RenderStats after = renderer_->backend().stats();
    EXPECT_LT(second.r, 5);
    EXPECT_GT(second.g, 250);
    EXPECT_GT(second.b, 250);
    EXPECT_EQ(after.meshUploads, before.meshUploads + 1);
    EXPECT_EQ(after.textureUploads, before.textureUploads + 1);

    Draw();
    EXPECT_EQ(renderer_->backend().stats().meshUploads, after.meshUploads);
    EXPECT_EQ(renderer_->backend().stats().textureUploads, after.textureUploads);
}

class RenderEviction : public RenderScene {
protected:
    GlBackendOptions BackendOptions() const override { return {2048, 5}; }
};

TEST_F(RenderEviction, CopiesOfMeshesNoLongerDrawnAreFreed) {
    AddCamera({0, 0, -5}, {0, 0, 0});
    AddBox({-1, 0, 0}, {1, 1, 1}, Color::Red);
    MeshRenderer* gone = AddBox({1, 0, 0}, {1, 1, 1}, Color::Blue);
    Draw();
    EXPECT_EQ(renderer_->backend().stats().meshesResident, 2);
    Destroy(&gone->gameObject());
    for (int i = 0; i < 70; ++i)
        Draw();
    EXPECT_EQ(renderer_->backend().stats().meshesResident, 1);
}

TEST_F(RenderScene, TransparentItemsBlendBackToFront) {
    struct Case {
        bool nearFirst;
    };
    for (const Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.nearFirst);
        Reset();
        AddCamera({0, 0, -5}, {0, 0, 0});
        const Color nearColor{1, 0, 0, 0.7f}, farColor{0, 0, 1, 0.7f};
        if (c.nearFirst) {
            AddBox({0, 0, -1}, {2, 2, 0.1f}, nearColor, "Transparent");
            AddBox({0, 0, 1}, {2, 2, 0.1f}, farColor, "Transparent");
        } else {
            AddBox({0, 0, 1}, {2, 2, 0.1f}, farColor, "Transparent");
            AddBox({0, 0, -1}, {2, 2, 0.1f}, nearColor, "Transparent");
        }
        const Rgb middle = At(Draw(), kWidth / 2, kHeight / 2);
        // Near over far: mostly red, a little of the blue (and sky) through it.
        EXPECT_GT(middle.r, 150);
        EXPECT_LT(middle.b, 100);
    }
}

TEST_F(RenderScene, BillboardsDrawSoftDotsFacingTheCamera) {
    AddCamera({0, 0, -5}, {0, 0, 0});
    renderer_->AddContributor(this, [](RenderFrame& frame) {
        Billboard dot;
        dot.position = {0, 0, 0};
        dot.size = {3, 3};
        dot.color = Color::Red;
        frame.billboards.push_back(dot);
    });
    const Image image = Draw();
    const Rgb middle = At(image, PixelOf({0, 0, 0}));
    const Rgb edge = At(image, PixelOf({1.4f, 1.4f, 0})); // a corner of the quad, outside the round dot
    EXPECT_GT(middle.r, 200);
    EXPECT_LT(middle.b, 60);
    EXPECT_GT(edge.b, edge.r); // sky
}

TEST_F(RenderScene, CaptureHandsOverTheFrameJustDrawn) {
    AddCamera({0, 0, -5}, {0, 0, 0});
    AddBox({0, 0, 0}, {2, 2, 2}, Color{1, 0, 0, 0.5f}, "Unlit"); // an opaque shader ignores alpha
    AddBox({0, 0, -1}, {0.5f, 0.5f, 0.5f}, Color{0, 0, 1, 0.5f}, "Transparent");
    Image captured;
    int calls = 0;
    renderer_->RequestCapture([&](const Image& image) {
        captured = image;
        ++calls;
    });
    const Image drawn = Draw();
    Draw();
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(captured.width, kWidth);
    ASSERT_EQ(captured.height, kHeight);
    EXPECT_EQ(captured.rgba, drawn.rgba);
    EXPECT_EQ(captured.pixel(kWidth / 2 - 10, kHeight / 2)[0], 255);
    for (size_t i = 3; i < captured.rgba.size(); i += 4)
        ASSERT_EQ(captured.rgba[i], 255) << i / 4; // opaque
}

} // namespace
} // namespace kt::test
