/*
 * Measures text and draws it as one textured quad. Everything that shapes the pixels is gathered
 * into a Key, and layout requests are built from a Key alone, so comparing keys decides whether
 * stored results can be reused. Measuring keeps two results, the shrink-to-fit search keeps its
 * last one, and Draw keeps the texture with the key it was rendered from. Draw must settle the
 * fitted size before it compares keys, and places the quad from the block size stored at the last
 * rendering.
 */
#include "engine/ui/Text.h"

#include "engine/scene/Reflect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace kt {

namespace {

// Reads nothing but the key: a new setting that affects the pixels must go into Key as well, or a
// change to it would leave the old texture in use.
TextLayoutRequest RequestFor(const Text::Key& key) {
    TextLayoutRequest request;
    request.runs = ParseRichText(key.text, key.rich);
    request.family = key.font;
    request.bold = key.style == FontStyle::Bold || key.style == FontStyle::BoldAndItalic;
    request.italic = key.style == FontStyle::Italic || key.style == FontStyle::BoldAndItalic;
    request.pixelSize = key.pixelSize;
    request.wrapPixels = key.wrapPixels;
    request.horizontal = key.horizontal;
    request.lineSpacing = key.lineSpacing;
    return request;
}

} // namespace

// For measuring outside a draw; Draw takes its scale from the context instead. Without a canvas
// one unit counts as one pixel.
float Text::ScaleNow() const {
    const Canvas* c = canvas();
    return c ? c->currentScaleFactor() : 1.0f;
}

Text::Key Text::KeyFor(float scale, float wrapWidth) const {
    Key key;
    key.text = text;
    key.font = font;
    key.style = fontStyle;
    // At least 1, so a pixelSize of 0 can only mean a key that was never filled in. A fontSize of
    // 36 at scale 1.5 gives 54.
    key.pixelSize = std::clamp(static_cast<int>(std::lround(fontSize * scale)), 1, Fonts::kMaxPixelSize);
    // Rounded, not floored: a box sized to the preferred width must not wrap its own last word.
    key.wrapPixels = wordWrap && wrapWidth > 0.0f ? static_cast<int>(std::lround(wrapWidth * scale)) : -1;
    // Anchors are numbered row by row, three to a row: MiddleRight is 5, and 5 % 3 = 2 is right.
    // The vertical part stays out of the key because it only moves the quad.
    key.horizontal = static_cast<int>(alignment) % 3;
    key.rich = richText;
    key.lineSpacing = lineSpacing;
    return key;
}

glm::vec2 Text::MeasurePixels(const Key& key) {
    // The size test skips slots not yet written.
    for (const Measure& m : measured_)
        if (m.key == key && m.key.pixelSize != 0) return m.pixels;
    const TextLayoutResult layout = LayoutText(RequestFor(key));
    const glm::vec2 pixels(static_cast<float>(layout.width),
                           static_cast<float>(layout.lines.empty() ? 0 : layout.height));
    measured_[nextMeasure_] = {key, pixels};
    // Alternates between 0 and 1, so asking for width and height in turn does not push either out.
    nextMeasure_ = 1 - nextMeasure_;
    return pixels;
}

// A wrap width of 0 makes KeyFor turn wrapping off, which gives the longest line's natural width.
float Text::preferredWidth() {
    const float scale = ScaleNow();
    return MeasurePixels(KeyFor(scale, 0.0f)).x / scale;
}

float Text::preferredHeight() {
    const RectTransform* rt = rectTransform();
    return PreferredHeightFor(rt ? rt->rect().size.x : 0.0f);
}

float Text::PreferredHeightFor(float width) {
    const float scale = ScaleNow();
    return MeasurePixels(KeyFor(scale, width)).y / scale;
}

// Sizes are tried from the top by halving the range: a smaller size never needs more room, so the
// largest size that fits is found in a handful of layouts (about 6 for a 48-pixel range).
int Text::FittedPixelSize(const Key& key, glm::vec2 boxPixels, float scale) {
    const glm::ivec2 box(static_cast<int>(std::lround(boxPixels.x)),
                         static_cast<int>(std::lround(boxPixels.y)));
    if (key == fitKey_ && box == fitBox_) return fitPixels_;
    const int top = key.pixelSize;
    // A minFontSize above fontSize is lowered to it, so bottom never exceeds top. With sizes 36
    // and 10 at scale 0.5, top is 18 and bottom is 5.
    const int bottom =
        std::clamp(static_cast<int>(std::lround(std::min(minFontSize, fontSize) * scale)), 1, top);
    auto fits = [&](int pixels) {
        // Only the size varies; the wrap width stays that of the box.
        Key trial = key;
        trial.pixelSize = pixels;
        const TextLayoutResult layout = LayoutText(RequestFor(trial));
        return layout.width <= box.x && layout.height <= box.y;
    };
    int chosen = bottom;
    // Text that already fits costs a single layout.
    if (fits(top)) {
        chosen = top;
    } else {
        int lo = bottom, hi = top - 1; // the answer is in [lo, hi], or it is `bottom` (nothing fits)
        while (lo <= hi) {
            // With bottom 10 and top 48, the first try is (10 + 47 + 1) / 2 = 29; if it fits, the
            // next is 39, otherwise 19.
            const int mid = (lo + hi + 1) / 2;
            if (fits(mid)) {
                chosen = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
    }
    fitKey_ = key;
    fitBox_ = box;
    fitPixels_ = chosen;
    return chosen;
}

void Text::Draw(const UiDrawContext& context) {
    // The block size is divided by this below, so it must not be 0.
    const float scale = context.canvasScale > 0.0f ? context.canvasScale : 1.0f;
    Key key = KeyFor(scale, context.rect.size.x);
    drawnFontSize_ = fontSize;
    if (bestFit && !text.empty()) {
        const int full = key.pixelSize;
        // Replacing the size before the comparison below means a resized box causes a new
        // rendering only if the fitted size or the wrap width changes.
        key.pixelSize = FittedPixelSize(key, context.rect.size * scale, scale);
        if (key.pixelSize < full) drawnFontSize_ = static_cast<float>(key.pixelSize) / scale;
    }
    if (!haveRendered_ || !(key == rendered_)) {
        const TextLayoutRequest request = RequestFor(key);
        const TextLayoutResult layout = LayoutText(request);
        Image image = RenderText(request, layout);
        if (image.empty()) {
            texture_.reset();
        } else if (texture_) {
            texture_->SetImage(std::move(image));
        } else {
            texture_ = std::make_shared<Texture>(std::move(image));
        }
        blockPixels_ = {static_cast<float>(layout.width), static_cast<float>(layout.height)};
        // Stored even when the image came out empty, so a text with nothing to show is not laid
        // out again at each draw.
        rendered_ = key;
        haveRendered_ = true;
        ++renderCount_;
    }
    if (!texture_) return;
    const Color c = DrawColor(context.alpha);
    // Checked after rendering, so the texture stays current while the text is fully faded.
    if (c.a <= 0.0f) return;

    const glm::vec2 block = blockPixels_ / scale;
    const UiRect& r = context.rect;
    const int column = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
    // Rectangle y grows upwards, so the top row starts from max().y. A block wider or taller than
    // the rectangle spills over on the sides away from its alignment, or evenly when centred.
    const float x = column == 0 ? r.min.x : column == 1 ? r.center().x - block.x * 0.5f : r.max().x - block.x;
    const float top = row == 0 ? r.max().y : row == 1 ? r.center().y + block.y * 0.5f : r.min.y + block.y;
    UiQuad& q =
        context.AddQuad({x, top - block.y}, {x + block.x, top}, {0.0f, 0.0f, 1.0f, 1.0f}, texture_.get(), c);
    ApplyMaterial(q);

    // Drawn at the scale it was rendered at and not turned: put the texels on whole pixels, so the
    // glyphs stay sharp.
    const glm::mat4& m = context.localToScreen;
    if (m[0][1] == 0.0f && m[1][0] == 0.0f && std::abs(m[0][0] - scale) < 1e-4f &&
        std::abs(m[1][1] - scale) < 1e-4f) {
        // One shift for all four corners keeps the quad's size, which is already whole pixels at
        // this scale. A corner at (10.3, 20.6) moves by (-0.3, 0.4).
        const glm::vec2 snap = glm::round(q.corners[1]) - q.corners[1];
        for (glm::vec2& corner : q.corners)
            corner += snap;
    }
}

// TextAnchor's numbers must keep their row-by-row order, since the alignment arithmetic divides
// them by 3.
KT_ENUM(FontStyle, {"Normal", 0}, {"Bold", 1}, {"Italic", 2}, {"BoldAndItalic", 3})
KT_ENUM(TextAnchor, {"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3},
        {"MiddleCenter", 4}, {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7}, {"LowerRight", 8})

KT_COMPONENT(Text) {
    t.Base<Graphic>();
    t.Field("text", &Text::text);
    t.Field("font", &Text::font);
    t.Field("fontSize", &Text::fontSize);
    t.Field("fontStyle", &Text::fontStyle);
    t.Field("alignment", &Text::alignment);
    t.Field("wordWrap", &Text::wordWrap);
    t.Field("richText", &Text::richText);
    t.Field("lineSpacing", &Text::lineSpacing);
    t.Field("bestFit", &Text::bestFit);
    t.Field("minFontSize", &Text::minFontSize);
    // Setting the string only assigns it; the next Draw notices the change through the key.
    t.Operation("SetText", &Text::SetText);
}

} // namespace kt
