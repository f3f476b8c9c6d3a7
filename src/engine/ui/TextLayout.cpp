/*
 * Breaks styled text into lines and paints those lines into one RGBA image with SDL_ttf. Layout
 * splits the runs into tokens, measures them and places words greedily; rendering then walks the
 * resulting pieces and blends their glyphs. Pieces refer to runs by index, so rendering needs the
 * same request the layout was made from. Both steps choose fonts through FontSet, which keeps
 * measured widths and drawn glyphs in the same face.
 */
#include "engine/ui/TextLayout.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

namespace kt {

namespace {

// Textures beyond this many pixels a side are not made (a runaway string); such a text draws nothing.
constexpr int kMaxTexturePixels = 8192;

// A stretch of one run that is all spaces or has none, or a single newline, whose text stays
// empty. `run` is the index that leads back to the style.
struct Token {
    enum class Kind { Word, Space, Newline } kind;
    size_t run;
    std::string text;
};

// "ab  c\n" gives Word "ab", Space "  ", Word "c", Newline. A token never crosses a run, so a word
// that changes style halfway comes out as adjacent Word tokens, which LayoutText joins again. A
// tab counts as part of a word.
std::vector<Token> Tokenise(const std::vector<TextRun>& runs) {
    std::vector<Token> tokens;
    for (size_t r = 0; r < runs.size(); ++r) {
        const std::string& s = runs[r].text;
        size_t i = 0;
        while (i < s.size()) {
            if (s[i] == '\n') {
                tokens.push_back({Token::Kind::Newline, r, {}});
                ++i;
                continue;
            }
            const bool space = s[i] == ' ';
            size_t j = i;
            while (j < s.size() && s[j] != '\n' && (s[j] == ' ') == space)
                ++j;
            tokens.push_back({space ? Token::Kind::Space : Token::Kind::Word, r, s.substr(i, j - i)});
            i = j;
        }
    }
    return tokens;
}

// Looks fonts up on first use. `looked_` is kept apart from the handles so that a style without a
// font is not searched for again. It holds a reference to the request, which must outlive it.
class FontSet {
public:
    FontSet(const TextLayoutRequest& request) : request_(request) {}
    FontHandle Base() { return Of(false, false); }
    FontHandle For(const TextRun& run) { return Of(run.bold, run.italic); }

private:
    FontHandle Of(bool bold, bool italic) {
        // Bit 0 is bold and bit 1 italic, so bold italic is slot 3. The request's own style is
        // added at the lookup, not in the index.
        const int index = (bold ? 1 : 0) + (italic ? 2 : 0);
        if (!looked_[index]) {
            looked_[index] = true;
            fonts_[index] = Fonts::Get(request_.family, request_.bold || bold, request_.italic || italic,
                                       request_.pixelSize);
        }
        return fonts_[index];
    }
    const TextLayoutRequest& request_;
    FontHandle fonts_[4];
    bool looked_[4] = {false, false, false, false};
};

} // namespace

TextLayoutResult LayoutText(const TextLayoutRequest& request) {
    TextLayoutResult out;
    FontSet fonts(request);
    const FontHandle base = fonts.Base();
    if (!base) return out;
    out.haveFonts = true;
    // A line skip of 20 at spacing 1.25 advances 25 pixels; zero or negative spacing still
    // advances 1.
    out.lineAdvance =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(base.lineSkip) * request.lineSpacing)));
    if (request.runs.empty()) return out;

    const std::vector<Token> tokens = Tokenise(request.runs);
    const auto measure = [&](const Token& t) {
        const FontHandle f = fonts.For(request.runs[t.run]);
        return Fonts::MeasureWidth(f ? f : base, t.text);
    };

    // The first line exists before any token is read, so `lines.back()` is valid below and runs
    // with empty text still have one line's height.
    out.lines.emplace_back();
    std::vector<TextLayoutResult::Piece> pendingSpaces; // spaces since the last word of the line
    for (size_t i = 0; i < tokens.size();) {
        const Token& token = tokens[i];
        if (token.kind == Token::Kind::Newline) {
            out.lines.emplace_back();
            // Spaces before a newline are dropped and add no width, which would otherwise shift
            // centred and right-aligned lines.
            pendingSpaces.clear();
            ++i;
            continue;
        }
        if (token.kind == Token::Kind::Space) {
            pendingSpaces.push_back({token.run, token.text, 0, measure(token)});
            ++i;
            continue;
        }
        // A word: the fragments of neighbouring runs with no space or newline between them.
        std::vector<TextLayoutResult::Piece> word;
        int wordWidth = 0;
        // Advances the outer index itself. The fragments are measured one by one but wrap as a
        // unit, so a style change inside a word is no place to break.
        for (; i < tokens.size() && tokens[i].kind == Token::Kind::Word; ++i) {
            const int w = measure(tokens[i]);
            word.push_back({tokens[i].run, tokens[i].text, 0, w});
            wordWidth += w;
        }
        TextLayoutResult::Line* line = &out.lines.back();
        int spaceWidth = 0;
        for (const auto& s : pendingSpaces)
            spaceWidth += s.width;
        // With a limit of 100, a line of 60 and a space of 5, a word of 35 still fits and one of
        // 40 wraps. A word on an empty line is placed whatever its width, so a line can be wider
        // than the limit.
        if (request.wrapPixels >= 0 && !line->pieces.empty() &&
            line->width + spaceWidth + wordWidth > request.wrapPixels) {
            out.lines.emplace_back();
            line = &out.lines.back();
            pendingSpaces.clear(); // the spaces at a wrap vanish
        }
        for (auto& piece : pendingSpaces) {
            piece.x = line->width;
            line->width += piece.width;
            line->pieces.push_back(std::move(piece));
        }
        pendingSpaces.clear();
        for (auto& piece : word) {
            piece.x = line->width;
            line->width += piece.width;
            line->pieces.push_back(std::move(piece));
        }
    }
    for (const auto& line : out.lines)
        out.width = std::max(out.width, line.width);
    // The last line counts its full skip, not the advance: three lines with advance 25 and skip 20
    // are 70 high.
    out.height = static_cast<int>(out.lines.size() - 1) * out.lineAdvance + base.lineSkip;
    return out;
}

Image RenderText(const TextLayoutRequest& request, const TextLayoutResult& layout) {
    if (!layout.haveFonts || layout.width <= 0 || layout.height <= 0 || layout.width > kMaxTexturePixels ||
        layout.height > kMaxTexturePixels)
        return {};
    FontSet fonts(request);
    const FontHandle base = fonts.Base();
    Image image(layout.width, layout.height);
    // White where nothing is drawn, so that filtering at glyph edges does not pull in black.
    for (size_t i = 0; i < image.rgba.size(); i += 4)
        image.rgba[i] = image.rgba[i + 1] = image.rgba[i + 2] = 255;
    for (size_t li = 0; li < layout.lines.size(); ++li) {
        const auto& line = layout.lines[li];
        // In a layout 200 wide, a line of 120 starts at 40 when centred and at 80 when
        // right-aligned.
        const int lineX = request.horizontal == 1   ? (layout.width - line.width) / 2
                          : request.horizontal == 2 ? layout.width - line.width
                                                    : 0;
        const int top = static_cast<int>(li) * layout.lineAdvance;
        for (const auto& piece : line.pieces) {
            // Spaces have no ink; their width is already in the x of the pieces after them.
            if (piece.text.find_first_not_of(' ') == std::string::npos) continue;
            const TextRun& run = request.runs[piece.run];
            FontHandle font = fonts.For(run);
            if (!font) font = base;
            SDL_Surface* rendered =
                TTF_RenderUTF8_Blended(font.font, piece.text.c_str(), SDL_Color{255, 255, 255, 255});
            if (!rendered) continue;
            // RGBA32 fixes the byte order on any platform, so the fourth byte read below is the
            // coverage.
            SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(rendered);
            if (!rgba) continue;
            const Color c = run.color.value_or(Color::White);
            const int ox = lineX + piece.x;
            // Puts fonts of different ascent on one baseline: a base ascent of 20 and a piece
            // ascent of 18 move the piece down 2.
            const int oy = top + (base.ascent - font.ascent);
            SDL_LockSurface(rgba);
            for (int y = 0; y < rgba->h; ++y) {
                const int dy = oy + y;
                if (dy < 0 || dy >= image.height) continue;
                const auto* row =
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch;
                for (int x = 0; x < rgba->w; ++x) {
                    const int dx = ox + x;
                    if (dx < 0 || dx >= image.width) continue;
                    const float a = static_cast<float>(row[x * 4 + 3]) / 255.0f * std::clamp(c.a, 0.0f, 1.0f);
                    if (a <= 0.0f) continue;
                    uint8_t* d = image.pixel(dx, dy);
                    // Straight-alpha "over": glyph boxes of neighbouring pieces may overlap a little.
                    const float da = static_cast<float>(d[3]) / 255.0f;
                    // `oa` is above zero because `a` is, so the division below is defined. Half
                    // coverage over half coverage gives 0.75.
                    const float oa = a + da * (1.0f - a);
                    const float src[3] = {c.r, c.g, c.b};
                    for (int k = 0; k < 3; ++k) {
                        const float v = (std::clamp(src[k], 0.0f, 1.0f) * a +
                                         static_cast<float>(d[k]) / 255.0f * da * (1.0f - a)) /
                                        oa;
                        d[k] = static_cast<uint8_t>(std::lround(v * 255.0f));
                    }
                    d[3] = static_cast<uint8_t>(std::lround(oa * 255.0f));
                }
            }
            SDL_UnlockSurface(rgba);
            SDL_FreeSurface(rgba);
        }
    }
    return image;
}

} // namespace kt
