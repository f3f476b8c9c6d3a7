/*
 * Draws an interface picture as one textured quad or, for a rounded rectangle, as up to nine.
 * Drawing first asks for the current texture, which is made or fetched lazily and kept until the
 * sprite or its parameters change. The rectangle is then fitted to the aspect ratio if wanted, and
 * a fill is either handed to the quad or cut here. The end of the code registers the enums and
 * fields for reflection under fixed names.
 */
#include "engine/ui/UiImage.h"

#include "engine/scene/Reflect.h"

#include <algorithm>

namespace kt {

// `uv` counts only while a texture is set; generated sprites are drawn with the full 0..1 range.
void UiImage::SetTexture(TexturePtr texture, glm::vec4 uv) {
    custom_ = std::move(texture);
    customUv_ = uv;
}

const Texture* UiImage::texture() {
    if (custom_) return custom_.get();
    switch (sprite) {
    case UiSprite::None: return nullptr;
    case UiSprite::GradientVertical:
    case UiSprite::GradientHorizontal: {
        const bool vertical = sprite == UiSprite::GradientVertical;
        // The Texture object is made once and later refilled in place, and only when the direction
        // or a colour differs from what it was made with.
        if (!gradient_) {
            gradient_ =
                std::make_shared<Texture>(ui_sprites::MakeGradient(vertical, gradientFrom, gradientTo));
        } else if (spriteMade_ != sprite || !(gradientFromMade_ == gradientFrom) ||
                   !(gradientToMade_ == gradientTo)) {
            gradient_->SetImage(ui_sprites::MakeGradient(vertical, gradientFrom, gradientTo));
        }
        // `spriteMade_` serves both the gradient and the shape cache. Going from a ring to a
        // gradient and back therefore fetches the ring again, even though `sprite_` still holds
        // one.
        spriteMade_ = sprite;
        gradientFromMade_ = gradientFrom;
        gradientToMade_ = gradientTo;
        return gradient_.get();
    }
    default:
        // The thickness is compared for rings alone, so changing it under another sprite fetches
        // nothing.
        if (!sprite_ || spriteMade_ != sprite || (sprite == UiSprite::Ring && ringMade_ != ringThickness)) {
            sprite_ = ui_sprites::Get(sprite, ringThickness);
            spriteMade_ = sprite;
            ringMade_ = ringThickness;
        }
        return sprite_.get();
    }
}

namespace {

// The visible span of one axis under a linear fill: from the origin's side, `amount` of the size.
void FillSpan(float min, float max, float amount, bool fromMax, float& lo, float& hi) {
    // From 100 to 300 with amount 0.25 the length is 50: the span is 100..150, or 250..300 from
    // the max side.
    const float length = (max - min) * std::clamp(amount, 0.0f, 1.0f);
    lo = fromMax ? max - length : min;
    hi = fromMax ? max : min + length;
}

} // namespace

void UiImage::Draw(const UiDrawContext& context) {
    const Color c = DrawColor(context.alpha);
    if (c.a <= 0.0f) return;
    const Texture* tex = texture();
    glm::vec2 min = context.rect.min, max = context.rect.max();
    const glm::vec4 uv = custom_ ? customUv_ : glm::vec4(0.0f, 0.0f, 1.0f, 1.0f);

    if (preserveAspect && tex && tex->width() > 0 && tex->height() > 0) {
        // The aspect is that of the part shown: a 200 x 100 texture with u from 0 to 0.5 counts as
        // square.
        const float texAspect = static_cast<float>(tex->width()) * std::abs(uv.z - uv.x) /
                                (static_cast<float>(tex->height()) * std::abs(uv.w - uv.y));
        const glm::vec2 size = max - min;
        glm::vec2 fitted = size;
        // For an aspect of 2, a 300 x 100 rectangle is narrowed to 200 x 100, and a 100 x 100 one
        // is lowered to 100 x 50.
        if (size.y > 0.0f && size.x / size.y > texAspect)
            fitted.x = size.y * texAspect;
        else if (texAspect > 0.0f)
            fitted.y = size.x / texAspect;
        const glm::vec2 centre = (min + max) * 0.5f;
        min = centre - fitted * 0.5f;
        max = centre + fitted * 0.5f;
    }

    const bool sliced = !custom_ && sprite == UiSprite::RoundedRect && fillMethod != FillMethod::Radial360;
    if (!sliced) {
        UiQuad& q = context.AddQuad(min, max, uv, tex, c);
        switch (fillMethod) {
        case FillMethod::None: q.fill = UiQuad::Fill::None; break;
        case FillMethod::Horizontal: q.fill = UiQuad::Fill::Horizontal; break;
        case FillMethod::Vertical: q.fill = UiQuad::Fill::Vertical; break;
        case FillMethod::Radial360: q.fill = UiQuad::Fill::Radial360; break;
        }
        if (fillMethod != FillMethod::None) {
            q.fillAmount = std::clamp(fillAmount, 0.0f, 1.0f);
            q.fillOrigin = fillOrigin;
            q.fillClockwise = fillClockwise;
        }
        ApplyMaterial(q);
        return;
    }

    // Nine slices: the corners keep their radius, the edges and the middle stretch. A linear fill is
    // cut here, slice by slice, because the back end's fill would run across each slice on its own.
    const float border = std::clamp(cornerRadius, 0.0f, std::min(max.x - min.x, max.y - min.y) * 0.5f);
    constexpr float third = 1.0f / 3.0f;
    const float xs[4] = {min.x, min.x + border, max.x - border, max.x};
    const float ys[4] = {min.y, min.y + border, max.y - border, max.y};
    // The cuts lie at thirds because the sprite's texture is three corner radii wide.
    const float us[4] = {0.0f, third, 2.0f * third, 1.0f};
    const float vs[4] = {1.0f, 2.0f * third, third, 0.0f}; // v runs down the texture, y up the screen
    float visX0 = min.x, visX1 = max.x, visY0 = min.y, visY1 = max.y;
    if (fillMethod == FillMethod::Horizontal)
        FillSpan(min.x, max.x, fillAmount, fillOrigin == 1, visX0, visX1);
    if (fillMethod == FillMethod::Vertical) FillSpan(min.y, max.y, fillAmount, fillOrigin == 1, visY0, visY1);
    const auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    for (int j = 0; j < 3; ++j) {
        const float y0 = std::max(ys[j], visY0), y1 = std::min(ys[j + 1], visY1);
        // Skips slices outside the fill and also those of no height, which would divide by zero
        // below.
        if (y1 <= y0) continue;
        const float cellH = ys[j + 1] - ys[j];
        // The texture is cut in the same proportion as the slice, so a corner half covered by the
        // fill is cropped, not squashed.
        const float v0 = lerp(vs[j], vs[j + 1], (y0 - ys[j]) / cellH);
        const float v1 = lerp(vs[j], vs[j + 1], (y1 - ys[j]) / cellH);
        for (int i = 0; i < 3; ++i) {
            const float x0 = std::max(xs[i], visX0), x1 = std::min(xs[i + 1], visX1);
            if (x1 <= x0) continue;
            const float cellW = xs[i + 1] - xs[i];
            const float u0 = lerp(us[i], us[i + 1], (x0 - xs[i]) / cellW);
            const float u1 = lerp(us[i], us[i + 1], (x1 - xs[i]) / cellW);
            // `v1` belongs to the upper edge y1 and comes first, since a quad's uv starts at the
            // top left.
            UiQuad& q = context.AddQuad({x0, y0}, {x1, y1}, {u0, v1, u1, v0}, tex, c);
            ApplyMaterial(q);
        }
    }
}

// The numbers follow the order of the enumerators in UiSprites.h; inserting one in the middle
// there means renumbering here.
KT_ENUM(UiSprite, {"None", 0}, {"RoundedRect", 1}, {"Circle", 2}, {"Ring", 3}, {"GradientVertical", 4},
        {"GradientHorizontal", 5}, {"ArrowUp", 6}, {"ArrowDown", 7}, {"ArrowLeft", 8}, {"ArrowRight", 9},
        {"Play", 10}, {"Pause", 11}, {"Gear", 12}, {"Lock", 13}, {"Star", 14}, {"Check", 15}, {"Cross", 16})
KT_ENUM(UiImage::FillMethod, {"None", 0}, {"Horizontal", 1}, {"Vertical", 2}, {"Radial360", 3})

KT_COMPONENT(UiImage) {
    // A texture set from code and the cached ones are not among the fields.
    t.Base<Graphic>();
    t.Field("sprite", &UiImage::sprite);
    t.Field("cornerRadius", &UiImage::cornerRadius);
    t.Field("ringThickness", &UiImage::ringThickness);
    t.Field("gradientFrom", &UiImage::gradientFrom);
    t.Field("gradientTo", &UiImage::gradientTo);
    t.Field("fillMethod", &UiImage::fillMethod);
    t.Field("fillAmount", &UiImage::fillAmount);
    t.Field("fillOrigin", &UiImage::fillOrigin);
    t.Field("fillClockwise", &UiImage::fillClockwise);
    t.Field("preserveAspect", &UiImage::preserveAspect);
}

} // namespace kt
