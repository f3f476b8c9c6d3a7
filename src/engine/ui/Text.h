// An interface text: a string set in a font family at a size, aligned in its rectangle.
//
// Sizes are canvas units (the font's em at the canvas's scale: 36 is 36 pixels at the reference
// resolution). The text is laid out in lines (explicit newlines; with `wordWrap`, also between words
// where a line would outgrow the rectangle's width; a word wider than that gets a line of its own),
// each line aligned left, centre or right, and the block of lines placed in the rectangle by the
// alignment's vertical part. Text outside the rectangle is still drawn (no clipping but RectMask).
//
// With `richText` the markup of RichText.h sets bold, italic and colour runs; a run's colour is
// multiplied by the text's colour, so with the default white colour it shows as written, and an
// alpha fade of the text's colour fades every run.
//
// The text is rendered into one texture at the canvas's pixel scale, and rendered again only when
// what it shows changes: the string, font, size, style, alignment, wrap width, line spacing, rich-text
// flag or the canvas's scale (colour and alpha are the quad's, the element's own scale stretches the
// texture). A family that is not installed falls back to fontconfig's substitute with a warning; with
// no font at all the text draws nothing (see Fonts.h).
//
// With `bestFit` the text shrinks to its rectangle: the largest whole pixel size from `fontSize` down
// to `minFontSize` at which the lines (wrapped at the width, with `wordWrap`) fit both the width and
// the height is used; when even `minFontSize` does not fit, the text is drawn at `minFontSize` and
// overflows. A text that fits at `fontSize` is drawn at `fontSize`, never larger. The size is found
// again only when the string, the font, the sizes or the rectangle change.
#pragma once

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"

#include <memory>
#include <string>

namespace kt {

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text final : public Graphic {
public:
    std::string text;
    std::string font = "DejaVu Sans"; // fontconfig family name
    float fontSize = 36.0f;           // canvas units, 1..512 pixels once scaled
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wordWrap = true;
    bool richText = true;
    float lineSpacing = 1.0f;  // times the font's line height
    bool bestFit = false;      // shrink from fontSize towards minFontSize until the text fits its rectangle
    float minFontSize = 10.0f; // canvas units, the smallest size bestFit goes down to, <= fontSize

    void SetText(std::string value) { text = std::move(value); }

    // The size the text wants, canvas units: the width of its longest line without wrapping, and the
    // height of its lines when wrapped at the rectangle's width (or unwrapped, when `wordWrap` is off
    // or the width is 0). At the canvas scale of the last layout (1 before the first). 0 without a font.
    float preferredWidth();
    float preferredHeight();
    // The height when wrapped at `width` canvas units.
    float PreferredHeightFor(float width);

    // The texture last rendered (nullptr for an empty text or without a font) and its size in canvas
    // units; for tests and tools.
    const Texture* renderedTexture() const { return texture_.get(); }
    int renderCount() const { return renderCount_; }
    // The size the text was last drawn at, canvas units: fontSize, or less where bestFit shrank it.
    float drawnFontSize() const { return drawnFontSize_; }

    void Draw(const UiDrawContext& context) override;

    // What a rendering depends on; two equal keys give the same pixels.
    struct Key {
        std::string text, font;
        FontStyle style = FontStyle::Normal;
        int pixelSize = 0;
        int wrapPixels = -1; // -1: no wrapping
        int horizontal = 0;  // 0 left, 1 centre, 2 right
        bool rich = true;
        float lineSpacing = 1.0f;
        friend bool operator==(const Key&, const Key&) = default;
    };

private:
    Key KeyFor(float scale, float wrapWidth) const;
    float ScaleNow() const;
    // The pixel size bestFit chooses for `key` (laid out at key.pixelSize) in a box of `boxPixels`.
    int FittedPixelSize(const Key& key, glm::vec2 boxPixels, float scale);

    std::shared_ptr<Texture> texture_;
    Key rendered_;
    bool haveRendered_ = false;
    glm::vec2 blockPixels_{0.0f};
    int renderCount_ = 0;
    float drawnFontSize_ = 0.0f;
    // The last bestFit search: its key (at the full size) and box, and the size it found.
    Key fitKey_;
    glm::ivec2 fitBox_{-1, -1};
    int fitPixels_ = 0;
    // Measurements by key, kept for the last two keys asked (width and height differ in wrap).
    struct Measure {
        Key key;
        glm::vec2 pixels{0.0f};
    };
    Measure measured_[2];
    int nextMeasure_ = 0;
    glm::vec2 MeasurePixels(const Key& key);
};

} // namespace kt
