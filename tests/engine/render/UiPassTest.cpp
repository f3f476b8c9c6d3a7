// The interface pass: fill methods, clip rectangles and the interface shader's effects, drawn over a
// black drawable (no camera) and read back.
#include "RenderSceneFixture.h"

#include <string>

namespace kt::test {
namespace {

// Each test shapes one fixed 80 by 50 pixel element, hands it to the renderer through a frame
// contributor and reads chosen pixels of the drawn image. Positions in the tests are fractions of
// the element, turned into screen pixels by the same numbers that place its corners, so the two
// helpers must change together.
class UiPass : public RenderScene {
protected:
    // An element from (40, 20) to (120, 70) in screen pixels (top-left origin).
    static UiQuad Element(Color color = Color::White) {
        UiQuad q;
        // Corner order is bottom-left, top-left, top-right, bottom-right; y grows downwards, so 70
        // is the bottom edge.
        q.corners[0] = {40, 70};
        q.corners[1] = {40, 20};
        q.corners[2] = {120, 20};
        q.corners[3] = {120, 70};
        q.color = color;
        return q;
    }
    // The pixel at element coordinates (0..1, y up).
    static glm::ivec2 Local(float u, float v) {
        // v is flipped because screen y runs down: (0.25, 0.25) gives 40 + 20 = 60 and 70 - 12.5,
        // cut to 57, a pixel in the lower left quarter.
        return {static_cast<int>(40 + 80 * u), static_cast<int>(70 - 50 * v)};
    }

    Image DrawQuads(std::vector<UiQuad> quads, double time = 0.0) {
        // The lambda holds its own copies, since it stays registered after this call returns. It
        // assigns the interface list instead of appending, and sets the frame time so that
        // animated effects come out repeatable.
        renderer_->AddContributor(this, [quads, time](RenderFrame& frame) {
            frame.ui = quads;
            frame.time = time;
        });
        return Draw();
    }
};

TEST_F(UiPass, FillShowsOnlyTheFilledPartOfTheElement) {
    struct Case {
        const char* name;
        UiQuad::Fill fill;
        float amount;
        // Counted per fill method: horizontal 0 is left and 1 right, vertical 0 is bottom and 1
        // top, radial 0 is bottom, 1 right and 2 top.
        int origin;
        bool clockwise;
        const char* shown; // quadrants drawn: B(ottom)/T(op) then L(eft)/R(ight)
    };
    // Radial rows follow the sweep from the origin: a quarter clockwise from the bottom covers BL,
    // and three quarters clockwise from the top pass TR, BR and BL in turn. The first row's amount
    // of 0.3 must have no influence, as nothing is cut without a fill method.
    const Case cases[] = {
        {"none", UiQuad::Fill::None, 0.3f, 0, true, "BL BR TL TR"},
        {"horizontal from left", UiQuad::Fill::Horizontal, 0.5f, 0, true, "BL TL"},
        {"horizontal from right", UiQuad::Fill::Horizontal, 0.5f, 1, true, "BR TR"},
        {"vertical from bottom", UiQuad::Fill::Vertical, 0.5f, 0, true, "BL BR"},
        {"vertical from top", UiQuad::Fill::Vertical, 0.5f, 1, true, "TL TR"},
        {"empty", UiQuad::Fill::Horizontal, 0.0f, 0, true, ""},
        {"radial from bottom, clockwise", UiQuad::Fill::Radial360, 0.25f, 0, true, "BL"},
        {"radial from bottom, counter-clockwise", UiQuad::Fill::Radial360, 0.25f, 0, false, "BR"},
        {"radial from right, clockwise, half", UiQuad::Fill::Radial360, 0.5f, 1, true, "BL BR"},
        {"radial from top, clockwise, three quarters", UiQuad::Fill::Radial360, 0.75f, 2, true, "TR BR BL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        UiQuad q = Element();
        q.fill = c.fill;
        q.fillAmount = c.amount;
        q.fillOrigin = c.origin;
        q.fillClockwise = c.clockwise;
        const Image image = DrawQuads({q});
        const std::string shown = c.shown;
        // Samples sit at the quadrant centres, well away from the fill edges, which run through
        // the middle of the element in these cases.
        const struct {
            const char* name;
            float u, v;
        } quadrants[] = {
            {"BL", 0.25f, 0.25f}, {"BR", 0.75f, 0.25f}, {"TL", 0.25f, 0.75f}, {"TR", 0.75f, 0.75f}};
        for (const auto& quadrant : quadrants) {
            SCOPED_TRACE(quadrant.name);
            const int brightness = Brightness(At(image, Local(quadrant.u, quadrant.v)));
            // An empty list matches no quadrant, so the zero amount must leave all four black.
            if (shown.find(quadrant.name) != std::string::npos)
                EXPECT_EQ(brightness, 3 * 255);
            else
                EXPECT_EQ(brightness, 0);
        }
    }
}

TEST_F(UiPass, QuadsDrawInListOrderInsideTheirClip) {
    UiQuad below = Element(Color::Red);
    UiQuad above = Element(Color::Blue);
    // Position then size: x 40 to 80, y 20 to 70. The samples fall at x 60, inside, and x 100,
    // outside, where the red quad must remain.
    above.clip = {40, 20, 40, 50}; // the element's left half
    const Image image = DrawQuads({below, above});
    const Rgb left = At(image, Local(0.25f, 0.5f)), right = At(image, Local(0.75f, 0.5f));
    EXPECT_EQ(left.b, 255);
    EXPECT_EQ(left.r, 0);
    EXPECT_EQ(right.r, 255);
    EXPECT_EQ(right.b, 0);
}

TEST_F(UiPass, EffectsChangeThePixelsTheyShould) {
    struct Case {
        const char* name;
        float blur, glow, glitch;
        glm::ivec2 outside; // a pixel just beyond the element that the effect reaches
        int changedAtLeast; // pixels that differ from the plain element
    };
    const Case cases[] = {
        // The starting values of the interface's entrance effects.
        {"smear", 2.0f, 0.0f, 0.0f, {37, 45}, 200},
        {"glow", 0.0f, 3.0f, 0.0f, {34, 45}, 1000},
        {"glitch", 0.0f, 0.0f, 20.0f, {37, 45}, 100},
    };
    // Mid grey leaves room for the glow to brighten the inside. The time equals that of the effect
    // draws below, so differences come from the effect alone.
    const Image plain = DrawQuads({Element(Color{0.5f, 0.5f, 0.5f, 1})}, 1.3);
    // These two pixels lie 3 and 6 pixels left of the element's edge at x 40; black here proves
    // that light found there later was spread by an effect.
    EXPECT_EQ(Brightness(At(plain, 37, 45)), 0);
    EXPECT_EQ(Brightness(At(plain, 34, 45)), 0);
    const int inside = Brightness(At(plain, Local(0.5f, 0.5f)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        UiQuad q = Element(Color{0.5f, 0.5f, 0.5f, 1});
        q.motionBlurDist = c.blur;
        q.glow = c.glow;
        q.glitchAmount = c.glitch;
        const Image image = DrawQuads({q}, 1.3);
        // Each comparison adds 0 or 1, and differences up to 6 are ignored. The element covers 80
        // * 50 = 4000 pixels, so the glow must alter at least the equivalent of a quarter of it.
        int changed = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                changed += Difference(At(image, x, y), At(plain, x, y)) > 6;
        EXPECT_GE(changed, c.changedAtLeast);
        // Converted to a string so that the text is compared, not the pointers.
        if (c.name == std::string("glitch")) {
            // Animated: another moment of the same glitch looks different.
            Reset();
            const Image later = DrawQuads({q}, 1.6);
            int moved = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    moved += Difference(At(image, x, y), At(later, x, y)) > 6;
            EXPECT_GT(moved, 50);
        } else {
            EXPECT_GT(Brightness(At(image, c.outside)), 30);
        }
        if (c.glow > 0.0f) {
            EXPECT_GT(Brightness(At(image, Local(0.5f, 0.5f))), inside + 60); // brighter inside
        }
    }
}

} // namespace
} // namespace kt::test
