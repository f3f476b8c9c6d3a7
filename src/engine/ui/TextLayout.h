// Laying text runs out in lines and rendering them into an image, in pixels (used by Text).
#pragma once

#include "engine/render/Texture.h"
#include "engine/ui/Fonts.h"
#include "engine/ui/RichText.h"

#include <string>
#include <vector>

namespace kt {

struct TextLayoutRequest {
    std::vector<TextRun> runs;
    std::string family;
    bool bold = false; // the base style; <b> and <i> add to it
    bool italic = false;
    int pixelSize = 16;
    int wrapPixels = -1; // -1: no wrapping
    int horizontal = 0;  // 0 left, 1 centre, 2 right
    float lineSpacing = 1.0f;
};

struct TextLayoutResult {
    struct Piece {
        size_t run = 0;
        std::string text;
        int x = 0; // from the line's left
        int width = 0;
    };
    struct Line {
        std::vector<Piece> pieces;
        int width = 0;
    };
    std::vector<Line> lines;
    int width = 0;  // the widest line
    int height = 0; // all lines
    int lineAdvance = 0;
    bool haveFonts = false;
};

// Lines of the runs; no fonts (none installed): an empty result with haveFonts false.
TextLayoutResult LayoutText(const TextLayoutRequest& request);
// The lines in white (or each run's colour) with coverage in alpha; empty for an empty layout.
Image RenderText(const TextLayoutRequest& request, const TextLayoutResult& layout);

} // namespace kt
