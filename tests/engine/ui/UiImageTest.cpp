// What images hand to the back end: fill, material floats, sliced rounded rectangles, generated
// sprites, and the alpha of canvas groups.
#include "engine/ui/UiTestWorld.h"

#include "engine/ui/CanvasGroup.h"

#include <algorithm>

namespace kt {
namespace {

using test::ExpectNear2;
using test::UiWorld;

// The ring is given a value for each field the quad carries, so a field dropped or swapped on the
// way from component to quad shows up below.
TEST(UiImage, FillAndMaterialFloatsReachTheQuad) {
    UiWorld w;
    UiImage* ring = w.Picture("Timer", {.size = {100, 100}});
    ring->sprite = UiSprite::Ring;
    ring->fillMethod = UiImage::FillMethod::Radial360;
    ring->fillAmount = 0.3f;
    ring->fillOrigin = 2;
    ring->fillClockwise = false;
    // The values the entrance effects start from reach the quad as they are, unclamped.
    ring->material.SetFloat("_MotionBlurDist", 2.0f);
    ring->material.SetFloat("_Glow", 3.0f);
    ring->material.SetFloat("_GlitchAmount", 20.0f);
    // No quad field is checked for this name; it shows that the material stores whatever it is
    // given.
    ring->material.SetFloat("_Other", 3.0f);
    UiImage* bar = w.Picture("Bar", {.size = {100, 10}});
    bar->fillMethod = UiImage::FillMethod::Vertical;
    // Deliberately above 1: the fill amount is clamped on its way to the quad and arrives as 1,
    // unlike the material floats.
    bar->fillAmount = 1.5f;
    w.Frame();

    ASSERT_EQ(w.Quads().size(), 2u);
    const UiQuad& q = w.Quads()[0];
    EXPECT_EQ(q.fill, UiQuad::Fill::Radial360);
    EXPECT_FLOAT_EQ(q.fillAmount, 0.3f);
    EXPECT_EQ(q.fillOrigin, 2);
    EXPECT_FALSE(q.fillClockwise);
    EXPECT_FLOAT_EQ(q.motionBlurDist, 2.0f);
    EXPECT_FLOAT_EQ(q.glow, 3.0f);
    EXPECT_FLOAT_EQ(q.glitchAmount, 20.0f);
    EXPECT_NE(q.texture, nullptr);
    EXPECT_EQ(w.Quads()[1].fill, UiQuad::Fill::Vertical);
    EXPECT_FLOAT_EQ(w.Quads()[1].fillAmount, 1.0f);

    // Building the quads leaves the material's values in place. A name that was never set reads as
    // 0, so only HasProperty can tell it from one set to 0.
    EXPECT_FLOAT_EQ(ring->material.GetFloat("_Glow"), 3.0f);
    EXPECT_FLOAT_EQ(ring->material.GetFloat("_Other"), 3.0f);
    EXPECT_TRUE(ring->material.HasProperty("_GlitchAmount"));
    EXPECT_FALSE(ring->material.HasProperty("_Never"));
    EXPECT_FLOAT_EQ(ring->material.GetFloat("_Never"), 0.0f);
}

TEST(UiImage, RoundedRectangleKeepsItsCornersAndCutsLinearFills) {
    UiWorld w;
    UiImage* box = w.Picture("Box", {.size = {200, 100}}); // x 860..1060, y 490..590 on screen
    box->sprite = UiSprite::RoundedRect;
    box->cornerRadius = 16.0f;
    // Leftmost x, rightmost x and summed area of the quads. Corner 0 is bottom-left and corner 2
    // top-right; screen y grows downwards, so height is corner 0's y minus corner 2's. Comparing
    // the sum with the expected area catches gaps or overlaps between slices that the two x bounds
    // would miss.
    const auto span = [&] {
        float lo = 1e9f, hi = -1e9f, area = 0.0f;
        for (const UiQuad& q : w.Quads()) {
            lo = std::min(lo, q.corners[0].x);
            hi = std::max(hi, q.corners[2].x);
            area += (q.corners[2].x - q.corners[0].x) * (q.corners[0].y - q.corners[2].y);
        }
        return glm::vec3(lo, hi, area);
    };

    w.Frame();
    // Three columns (16, 168 and 16 wide) by three rows (16, 68 and 16 high) make nine slices.
    ASSERT_EQ(w.Quads().size(), 9u);
    // The first slice is the bottom-left corner: 16 units square, the texture's corner third.
    const UiQuad& corner = w.Quads()[0];
    ExpectNear2(corner.corners[0], {860, 590});
    ExpectNear2(corner.corners[2], {876, 574});
    EXPECT_NEAR(corner.uv.x, 0.0f, 1e-6f);
    EXPECT_NEAR(corner.uv.z, 1.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(corner.uv.w, 1.0f, 1e-6f);
    EXPECT_NEAR(span().z, 200.0f * 100.0f, 0.5f);

    struct Case {
        int origin;
        float lo, hi;
    };
    // A quarter of 200 is 50 units: 860..910 when filled from origin 0, 1010..1060 from origin 1.
    // That is the 16-unit corner column at the filling end plus 34 units of the middle one; the
    // far column disappears, leaving 2 x 3 quads.
    box->fillMethod = UiImage::FillMethod::Horizontal;
    box->fillAmount = 0.25f;
    for (const Case& c : {Case{0, 860, 910}, Case{1, 1010, 1060}}) {
        SCOPED_TRACE(c.origin);
        box->fillOrigin = c.origin;
        w.Frame();
        EXPECT_EQ(w.Quads().size(), 6u); // a full corner column and a cut edge column
        EXPECT_NEAR(span().x, c.lo, 1e-3f);
        EXPECT_NEAR(span().y, c.hi, 1e-3f);
        EXPECT_NEAR(span().z, 50.0f * 100.0f, 0.5f);
        // The geometry is already cut to the filled part, so a fill left on the quads would cut it
        // a second time.
        for (const UiQuad& q : w.Quads())
            EXPECT_EQ(q.fill, UiQuad::Fill::None);
    }

    // A radial fill sweeps the whole picture and cannot be cut slice by slice, so the box goes out
    // as one quad that carries the fill itself.
    box->fillMethod = UiImage::FillMethod::Radial360;
    w.Frame();
    ASSERT_EQ(w.Quads().size(), 1u);
    EXPECT_EQ(w.Quads()[0].fill, UiQuad::Fill::Radial360);
}

TEST(UiImage, SpritesAreDrawnOnceSharedAndShaped) {
    for (UiSprite sprite :
         {UiSprite::RoundedRect, UiSprite::Circle, UiSprite::Ring, UiSprite::ArrowUp, UiSprite::ArrowDown,
          UiSprite::ArrowLeft, UiSprite::ArrowRight, UiSprite::Play, UiSprite::Pause, UiSprite::Gear,
          UiSprite::Lock, UiSprite::Star, UiSprite::Check, UiSprite::Cross}) {
        SCOPED_TRACE(static_cast<int>(sprite));
        const TexturePtr texture = ui_sprites::Get(sprite);
        ASSERT_NE(texture, nullptr);
        // Asking again returns the same texture object, not an equal copy.
        EXPECT_EQ(ui_sprites::Get(sprite), texture);
        // Counts by alpha; the partly transparent pixels of smoothed edges fall in neither.
        int opaque = 0, clear = 0;
        const Image& image = texture->image();
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                opaque += image.pixel(x, y)[3] == 255;
                clear += image.pixel(x, y)[3] == 0;
            }
        const int total = image.width * image.height;
        EXPECT_GT(opaque, total / 20);
        // A rounded rectangle is clear only outside its corner arcs, so it is not held to the
        // one-tenth minimum.
        if (sprite != UiSprite::RoundedRect) {
            EXPECT_GT(clear, total / 10);
        }
    }
    // Shapes are where they should be: a disc is solid in the middle and clear in the corners, a ring
    // is clear in the middle, an upward arrow's tip is at the top.
    const Image& circle = ui_sprites::Get(UiSprite::Circle)->image();
    EXPECT_EQ(circle.pixel(64, 64)[3], 255);
    EXPECT_EQ(circle.pixel(2, 2)[3], 0);
    EXPECT_EQ(ui_sprites::Get(UiSprite::Ring, 0.25f)->image().pixel(64, 64)[3], 0);
    // The second argument is part of what identifies a shared texture: two different values must
    // not return the same one.
    EXPECT_NE(ui_sprites::Get(UiSprite::Ring, 0.25f), ui_sprites::Get(UiSprite::Ring, 0.5f));
    const Image& up = ui_sprites::Get(UiSprite::ArrowUp)->image();
    // Image rows count down from the top, so row 20 lies near the tip and row 122 below the shape.
    EXPECT_EQ(up.pixel(64, 20)[3], 255);
    EXPECT_EQ(up.pixel(64, 122)[3], 0);

    // A gradient runs from its first colour at the top to its second at the bottom, and follows edits.
    UiWorld w;
    UiImage* sky = w.Picture("Sky");
    sky->sprite = UiSprite::GradientVertical;
    sky->gradientFrom = Color::Red;
    sky->gradientTo = Color::Blue;
    w.Frame();
    // This pointer is read again after the colour edit, so the checks below expect the gradient to
    // be repainted in the same texture, with its version telling of the change.
    const Texture* texture = w.Quads()[0].texture;
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->image().pixel(0, 0)[0], 255);
    EXPECT_EQ(texture->image().pixel(0, texture->height() - 1)[2], 255);
    const uint32_t version = texture->version();
    // A frame with no edit must not repaint the gradient.
    w.Frame();
    EXPECT_EQ(texture->version(), version);
    sky->gradientTo = Color::Green;
    w.Frame();
    EXPECT_NE(texture->version(), version);
    EXPECT_EQ(texture->image().pixel(0, texture->height() - 1)[1], 255);
}

// A quad's alpha is its image's own alpha times that of each group from its object upwards. Panel:
// 0.5 x 0.5 = 0.25. Row: 0.8 x 0.5 x 0.5 = 0.2. Label: 1 x 0.5 x 0.5 = 0.25, because the row
// image's own 0.8 is not passed down to children.
TEST(UiCanvasGroup, AlphaMultipliesDownTheSubtree) {
    UiWorld w;
    UiImage* panel = w.Picture("Panel", {}, nullptr, {1, 1, 1, 0.5f});
    panel->gameObject().AddComponent<CanvasGroup>()->alpha = 0.5f;
    UiImage* row = w.Picture("Row", {}, &panel->gameObject(), {1, 1, 1, 0.8f});
    CanvasGroup* rowGroup = row->gameObject().AddComponent<CanvasGroup>();
    rowGroup->alpha = 0.5f;
    w.Picture("Label", {}, &row->gameObject());
    UiImage* hidden = w.Picture("Hidden", {}, &panel->gameObject());
    hidden->gameObject().AddComponent<CanvasGroup>()->alpha = 0.0f;

    w.Frame();
    ASSERT_EQ(w.Quads().size(), 3u); // the fully transparent one is left out
    EXPECT_FLOAT_EQ(w.Quads()[0].color.a, 0.25f);
    EXPECT_FLOAT_EQ(w.Quads()[1].color.a, 0.2f);
    EXPECT_FLOAT_EQ(w.Quads()[2].color.a, 0.25f);

    // The row's group now ends the walk upwards, for its children too: the row gets 0.8 x 0.5 =
    // 0.4 and the label 1 x 0.5 = 0.5, both without the panel's half.
    rowGroup->ignoreParentGroups = true;
    w.Frame();
    EXPECT_FLOAT_EQ(w.Quads()[1].color.a, 0.4f);
    EXPECT_FLOAT_EQ(w.Quads()[2].color.a, 0.5f);
}

} // namespace
} // namespace kt
