/*
 * Makes white, antialiased shape textures from yes-or-no tests on points, and two-colour
 * gradients. A request for a sprite goes through a process-wide cache; on a miss the sprite's test
 * is chosen and sampled over a square image. The tests share one frame, -1 to 1 on both axes with
 * y up, and are built from a few helpers for boxes, polygons and line segments. Gradients bypass
 * the cache and are made anew at each call.
 */
#include "engine/ui/UiSprites.h"

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <utility>
#include <vector>

namespace kt::ui_sprites {

namespace {

using Vec = glm::vec2;
// Whether a point of the square [-1, 1]^2 (y up) is inside the shape.
using Inside = std::function<bool(Vec)>;

// Coverage from 4 x 4 samples per pixel: antialiased edges without any distance field maths.
Image Rasterise(int width, int height, const Inside& inside) {
    constexpr int kSamples = 4;
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    // Samples sit at the centres of a 4 x 4 grid inside the pixel, at 0.125,
                    // 0.375, 0.625 and 0.875 of its side.
                    const float px = (static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSamples) /
                                     static_cast<float>(width);
                    const float py = (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSamples) /
                                     static_cast<float>(height);
                    // Image rows run down while the shape's y runs up, hence the flip: the top row
                    // tests points near y = 1.
                    if (inside({px * 2.0f - 1.0f, 1.0f - py * 2.0f})) ++hits;
                }
            uint8_t* p = image.pixel(x, y);
            // Colour stays white even where alpha is 0, so filtering at the edges does not darken
            // them.
            p[0] = p[1] = p[2] = 255;
            // Integer division with half the divisor added to round: 8 hits of 16 give 2048 / 16 =
            // 128, and 16 hits give 255.
            p[3] = static_cast<uint8_t>((hits * 255 + kSamples * kSamples / 2) / (kSamples * kSamples));
        }
    }
    return image;
}

// Clamping `t` keeps the nearest point on the segment, so comparing the distance with a radius
// gives a stroke with round ends. The two end points must differ, or the division is by zero.
float SegmentDistance(Vec p, Vec a, Vec b) {
    const Vec ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t));
}

// Even-odd rule: counts the edges crossed by a ray from the point towards +x. A horizontal edge
// fails the first comparison, so the division never meets a zero height.
bool InPolygon(Vec p, const std::vector<Vec>& poly) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Vec a = poly[i], b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

bool InBox(Vec p, Vec min, Vec max) { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }

// Measures from the nearest point of the box shrunk by `r`. Beside a straight edge that distance
// is at most `r`, so only the corners are cut. `r` must not exceed half a side, or the shrunk box
// turns inside out.
bool InRoundedBox(Vec p, Vec min, Vec max, float r) {
    if (!InBox(p, min, max)) return false;
    const Vec c = glm::clamp(p, min + r, max - r);
    return glm::length(p - c) <= r;
}

// An arrow pointing up; the others turn the sample point instead of the shape.
bool ArrowUp(Vec p) {
    // The shaft reaches up to 0.05, into the head that starts at 0, so no seam shows between them.
    return InPolygon(p, {{-0.75f, 0.0f}, {0.75f, 0.0f}, {0.0f, 0.8f}}) ||
           InBox(p, {-0.24f, -0.8f}, {0.24f, 0.05f});
}

bool Gear(Vec p) {
    const float r = glm::length(p);
    if (r < 0.28f) return false; // the axle hole
    if (r <= 0.68f) return true;
    if (r > 0.95f) return false;
    constexpr int kTeeth = 8;
    // The angle gives -0.5..0.5 turns; adding 1 makes it positive, and the range is then 4..12
    // tooth steps. Direction +x falls on phase 0, the middle of a gap.
    const float turns = (std::atan2(p.y, p.x) / (2.0f * std::numbers::pi_v<float>)+1.0f) * kTeeth;
    const float phase = turns - std::floor(turns); // 0..1 across one tooth and one gap
    // Teeth narrow towards their tips.
    const float halfWidth = 0.25f - 0.08f * (r - 0.68f) / 0.27f;
    return std::abs(phase - 0.5f) < halfWidth;
}

bool Lock(Vec p) {
    const bool body = InRoundedBox(p, {-0.62f, -0.85f}, {0.62f, 0.1f}, 0.12f);
    const bool keyhole =
        glm::length(p - Vec(0.0f, -0.3f)) < 0.13f || InBox(p, {-0.05f, -0.62f}, {0.05f, -0.3f});
    // The body is decided first, so a point in the keyhole is a hole and never reaches the shackle
    // tests.
    if (body) return !keyhole;
    const Vec c(0.0f, 0.22f);
    const float r = glm::length(p - c);
    const bool shackleArc = p.y >= c.y && r >= 0.28f && r <= 0.45f;
    // 0.365 plus or minus 0.085 is 0.28..0.45, the radii of the arc, so the legs continue it
    // without a step. They run down to 0, below the body's top at 0.1.
    const bool shackleLegs = p.y < c.y && p.y > 0.0f && std::abs(std::abs(p.x) - 0.365f) <= 0.085f;
    return shackleArc || shackleLegs;
}

bool Star(Vec p) {
    // Built on first use and kept, as the test runs 16 times per pixel. Even points are tips and
    // odd ones notches, starting straight up. The shift of 0.05 evens out the margins: the top tip
    // is at 0.90 and the lowest ones near -0.82.
    static const std::vector<Vec> points = [] {
        std::vector<Vec> v;
        for (int i = 0; i < 10; ++i) {
            const float angle =
                std::numbers::pi_v<float> / 2.0f + static_cast<float>(i) * std::numbers::pi_v<float> / 5.0f;
            const float radius = (i % 2 == 0) ? 0.95f : 0.4f;
            v.push_back({radius * std::cos(angle), radius * std::sin(angle) - 0.05f});
        }
        return v;
    }();
    return InPolygon(p, points);
}

// Returns an empty function for the plain rectangle and the gradients, which Get turns into a null
// texture.
Inside ShapeOf(UiSprite sprite, float ring) {
    switch (sprite) {
    case UiSprite::RoundedRect: {
        // The texture's square with a corner of a third of its side (kRoundedCornerPixels).
        constexpr float r = 2.0f / 3.0f;
        return [](Vec p) { return InRoundedBox(p, {-1.0f, -1.0f}, {1.0f, 1.0f}, r); };
    }
    case UiSprite::Circle: return [](Vec p) { return glm::length(p) <= 1.0f; };
    case UiSprite::Ring:
        // The ring width is captured by value because the function outlives this call. A width of
        // 1 leaves no hole.
        return [ring](Vec p) {
            const float r = glm::length(p);
            return r <= 1.0f && r >= 1.0f - ring;
        };
    case UiSprite::ArrowUp: return ArrowUp;
    case UiSprite::ArrowDown: return [](Vec p) { return ArrowUp({p.x, -p.y}); };
    // Turning the point instead of the shape: the left tip (-0.8, 0) maps to (0, 0.8), the tip of
    // the upward arrow.
    case UiSprite::ArrowLeft: return [](Vec p) { return ArrowUp({p.y, -p.x}); };
    case UiSprite::ArrowRight: return [](Vec p) { return ArrowUp({-p.y, p.x}); };
    case UiSprite::Play:
        return [](Vec p) { return InPolygon(p, {{-0.55f, -0.75f}, {-0.55f, 0.75f}, {0.75f, 0.0f}}); };
    case UiSprite::Pause:
        return [](Vec p) {
            return InBox(p, {-0.6f, -0.75f}, {-0.18f, 0.75f}) || InBox(p, {0.18f, -0.75f}, {0.6f, 0.75f});
        };
    case UiSprite::Gear: return Gear;
    case UiSprite::Lock: return Lock;
    case UiSprite::Star: return Star;
    case UiSprite::Check:
        return [](Vec p) {
            return SegmentDistance(p, {-0.7f, 0.0f}, {-0.22f, -0.5f}) <= 0.15f ||
                   SegmentDistance(p, {-0.22f, -0.5f}, {0.75f, 0.55f}) <= 0.15f;
        };
    case UiSprite::Cross:
        return [](Vec p) {
            return SegmentDistance(p, {-0.65f, -0.65f}, {0.65f, 0.65f}) <= 0.15f ||
                   SegmentDistance(p, {-0.65f, 0.65f}, {0.65f, -0.65f}) <= 0.15f;
        };
    case UiSprite::None:
    case UiSprite::GradientVertical:
    case UiSprite::GradientHorizontal: break;
    }
    return nullptr;
}

} // namespace

TexturePtr Get(UiSprite sprite, float ringThickness) {
    // Only the ring has a parameter; it is kept to 1/64 steps so the cache stays small.
    int ringSteps = 0;
    // 0.3 becomes 19 steps, about 0.297, and shares its texture with nearby values. Other sprites
    // keep 0 steps, so the thickness passed for them makes no extra entries.
    if (sprite == UiSprite::Ring)
        ringSteps = std::clamp(static_cast<int>(std::lround(ringThickness * 64.0f)), 1, 64);
    static std::map<std::pair<int, int>, TexturePtr> cache;
    const auto key = std::make_pair(static_cast<int>(sprite), ringSteps);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    const Inside inside = ShapeOf(sprite, static_cast<float>(ringSteps) / 64.0f);
    if (!inside) return nullptr;
    // The rounded rectangle's 96 pixels divide into thirds of 32, so the cuts of the nine slices
    // fall between pixels; 128 would not.
    const int side = sprite == UiSprite::RoundedRect ? kRoundedTexturePixels : kSpritePixels;
    auto texture = std::make_shared<const Texture>(Rasterise(side, side, inside));
    cache.emplace(key, texture);
    return texture;
}

Image MakeGradient(bool vertical, Color from, Color to) {
    constexpr int kSteps = 256;
    Image image(vertical ? 1 : kSteps, vertical ? kSteps : 1);
    const auto byte = [](float v) {
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    for (int i = 0; i < kSteps; ++i) {
        // Dividing by 255 instead of 256 lets the position reach exactly 1 at the last step, so
        // both end colours are present.
        const Color c = Color::Lerp(from, to, static_cast<float>(i) / (kSteps - 1));
        uint8_t* p = vertical ? image.pixel(0, i) : image.pixel(i, 0);
        p[0] = byte(c.r);
        p[1] = byte(c.g);
        p[2] = byte(c.b);
        p[3] = byte(c.a);
    }
    return image;
}

} // namespace kt::ui_sprites
