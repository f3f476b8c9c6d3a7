// Fonts for interface texts: families found through fontconfig, opened with SDL2_ttf.
//
// A family name ("DejaVu Sans") and a style resolve to a font file once (FcFontMatch). When the
// family is not installed, fontconfig's substitute is used and a warning names both, once per
// family; a style the family lacks is synthesised (SDL_ttf's bold and italic). When no font can be
// found or opened at all, a warning says so once per family and texts in it draw nothing. Opened
// fonts are cached per file, synthesised style and pixel size for the life of the process.
// TTF_Init runs on first use. Main thread only.
#pragma once

#include <string>

struct _TTF_Font;

namespace kt {

struct FontHandle {
    _TTF_Font* font = nullptr;
    int ascent = 0;   // pixels above the baseline
    int lineSkip = 0; // pixels from one baseline to the next
    int height = 0;   // pixels of the tallest glyph box
    explicit operator bool() const { return font != nullptr; }
};

class Fonts {
public:
    // Pixel sizes are clamped to 1..kMaxPixelSize.
    static constexpr int kMaxPixelSize = 512;

    // The font for a family and style at a pixel size; empty when none can be had (warned once).
    static FontHandle Get(const std::string& family, bool bold, bool italic, int pixelSize);
    // The family fontconfig gives for a request (the request itself when it is installed); empty
    // when there is none.
    static std::string ResolvedFamily(const std::string& family);

    // Width and height in pixels of a UTF-8 string in a font (0 for an empty string).
    static int MeasureWidth(const FontHandle& font, const std::string& text);
};

} // namespace kt
