// The sun's shadow edge where a straight caster edge falls obliquely across the map's texels: the
// filtered edge runs straight, where a single look-up drew a staircase of whole texels.
#include "RenderSceneFixture.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kt::test {
namespace {

// A coarse map (texels of several pixels), so that the steps an unfiltered edge would show are wide.
class ShadowEdge : public RenderScene {
protected:
    GlBackendOptions BackendOptions() const override {
        GlBackendOptions options;
        options.shadowMapSize = 256;
        return options;
    }
};

TEST_F(ShadowEdge, ObliqueEdgeRunsStraightWithoutSteps) {
    // Looking straight down on the ground; a wide slab above the camera (out of its view), turned 20
    // degrees about the vertical, shades the half of the picture beyond its edge. The sun shines
    // straight down, so the edge's shadow lies right under it.
    AddCamera({0, 6, 0.001f}, {0, 0, 0});
    AddSun({0, -1, 0});
    AddGround(60, Color{0.8f, 0.8f, 0.8f, 1});
    MeshRenderer* slab = AddBox({0, 10, 0}, {20, 0.1f, 20}, Color::Red);
    slab->gameObject().transform().SetPositionAndRotation(
        {10.0f * std::cos(glm::radians(20.0f)), 10, -10.0f * std::sin(glm::radians(20.0f))},
        glm::angleAxis(glm::radians(20.0f), glm::vec3(0, 1, 0)));
    const Image image = Draw();

    // Per row, where the ground's brightness crosses halfway between sun and shadow, to a fraction of
    // a pixel; then how far those crossings stray from the straight line through them.
    std::vector<glm::vec2> crossings;
    for (int y = 10; y < kHeight - 10; ++y) {
        const int left = Brightness(At(image, 0, y)), right = Brightness(At(image, kWidth - 1, y));
        ASSERT_GT(std::abs(left - right), 100) << "row " << y << " is not half in the shadow";
        const float half = 0.5f * static_cast<float>(left + right);
        for (int x = 1; x < kWidth; ++x) {
            const float a = Brightness(At(image, x - 1, y)) - half, b = Brightness(At(image, x, y)) - half;
            if ((a < 0) != (b < 0)) {
                crossings.push_back({static_cast<float>(x - 1) + a / (a - b), static_cast<float>(y)});
                break;
            }
        }
    }
    ASSERT_GT(crossings.size(), 40u);
    const float n = static_cast<float>(crossings.size());
    float mx = 0, my = 0;
    for (glm::vec2 c : crossings)
        mx += c.x / n, my += c.y / n;
    float sxy = 0, syy = 0;
    for (glm::vec2 c : crossings)
        sxy += (c.x - mx) * (c.y - my), syy += (c.y - my) * (c.y - my);
    const float slope = sxy / syy;
    float squares = 0;
    for (glm::vec2 c : crossings) {
        const float off = c.x - (mx + slope * (c.y - my));
        squares += off * off;
    }
    const float rms = std::sqrt(squares / static_cast<float>(crossings.size()));
    EXPECT_GT(std::abs(slope), 0.2f); // the edge is oblique in the picture
    // Texels here are about four pixels wide: a single look-up's staircase strays 1.2 px (rms) from
    // the line, the filtered edge about 0.7 px.
    EXPECT_LT(rms, 0.9f);
}

} // namespace
} // namespace kt::test
