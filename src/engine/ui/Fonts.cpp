/*
 * Finds a font file for a family and style through fontconfig, opens it with SDL_ttf at a pixel
 * size, and measures text with it. Fonts::Get runs the two steps in order: Resolve turns the
 * request into a file, face and missing styles, then Open turns that into a handle. Both steps
 * cache their answers, failures included, in one process-wide Library, which owns the opened
 * fonts. A request that cannot be met logs a warning and yields an empty handle instead of an
 * error.
 */
#include "engine/ui/Fonts.h"

#include "engine/core/OncePerEngine.h"
#include "engine/services/Log.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>

namespace kt {

namespace {

// Compares byte by byte, ignoring case. The size check comes first so that the walk over `a`
// cannot run past the end of `b`, and the casts are there because std::tolower is undefined for
// negative char values.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Where a family and style are found: the file and face, what fontconfig gave instead of the family,
// and the styles the face lacks (synthesised).
struct Resolved {
    std::string file;
    int index = 0;
    std::string family;
    bool substituted = false;
    bool synthBold = false;
    bool synthItalic = false;
};

class Library {
public:
    // Built on first use, which starts SDL_ttf and fontconfig, and destroyed at program exit.
    static Library& Get() {
        static Library library;
        return library;
    }

    // The returned reference points into resolved_; it stays valid because map entries do not move
    // on insertion and none is erased. Warnings are keyed by family alone, so its bold and italic
    // requests share one.
    const std::optional<Resolved>& Resolve(const std::string& family, bool bold, bool italic) {
        const auto key = std::make_tuple(family, bold, italic);
        auto it = resolved_.find(key);
        if (it == resolved_.end()) it = resolved_.emplace(key, Match(family, bold, italic)).first;
        // Warned from the cached answer too: the cache outlives the engine, the warnings do not.
        const std::optional<Resolved>& found = it->second;
        if (!found) {
            WarnOnce(family, "no font found for family '" + family + "': texts in it draw nothing");
        } else if (found->substituted) {
            WarnOnce(family, "font family '" + family + "' is not installed; using '" + found->family + "'");
        }
        return found;
    }

    FontHandle Open(const Resolved& r, int pixelSize) {
        if (!ttfReady_) return {};
        // The key is the resolved face, not the requested family, so two families that resolve to
        // the same file share one font. The synthesised styles belong in it because the style is
        // set on the TTF_Font itself.
        const auto key = std::make_tuple(r.file, r.index, r.synthBold, r.synthItalic, pixelSize);
        if (auto it = open_.find(key); it != open_.end()) {
            if (!it->second.font) WarnOnce(r.file, "font file '" + r.file + "' does not open");
            return it->second;
        }
        FontHandle handle;
        TTF_Font* font = TTF_OpenFontIndex(r.file.c_str(), pixelSize, r.index);
        if (!font) {
            WarnOnce(r.file, "font file '" + r.file + "' does not open: " + TTF_GetError());
        } else {
            int style = TTF_STYLE_NORMAL;
            if (r.synthBold) style |= TTF_STYLE_BOLD;
            if (r.synthItalic) style |= TTF_STYLE_ITALIC;
            TTF_SetFontStyle(font, style);
            handle.font = font;
            handle.ascent = TTF_FontAscent(font);
            handle.lineSkip = TTF_FontLineSkip(font);
            handle.height = TTF_FontHeight(font);
        }
        // A failed open is stored as well, with a null font, so the file is not tried again at
        // this size and style.
        open_.emplace(key, handle);
        return handle;
    }

    // Fonts have to be closed while SDL_ttf is still running, so TTF_Quit comes after the loop.
    // Handles given out earlier point to these same fonts and must not be used after this.
    ~Library() {
        for (auto& [key, handle] : open_)
            if (handle.font) TTF_CloseFont(handle.font);
        if (ttfReady_) TTF_Quit();
        if (config_) FcConfigDestroy(config_);
    }

private:
    Library() {
        ttfReady_ = TTF_Init() == 0;
        if (!ttfReady_)
            Log::Warning("the text renderer (SDL_ttf) does not start: ", TTF_GetError(),
                         "; texts draw nothing");
        config_ = FcInitLoadConfigAndFonts();
        if (!config_) Log::Warning("fontconfig does not start; texts draw nothing");
    }

    // Fontconfig answers with the nearest font it has, not necessarily the one asked for, so the
    // result is compared with the request to detect a substitute and missing styles.
    std::optional<Resolved> Match(const std::string& family, bool bold, bool italic) {
        if (!config_) return std::nullopt;
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        // Both substitutions must precede FcFontMatch: the first applies the configuration's
        // rules, such as family aliases, and the second fills in what the pattern leaves open.
        FcConfigSubstitute(config_, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config_, pattern, &result);
        FcPatternDestroy(pattern);
        if (!match) return std::nullopt;

        std::optional<Resolved> out;
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            Resolved r;
            // Copied, because the string belongs to `match`, which is destroyed below.
            r.file = reinterpret_cast<const char*>(file);
            int index = 0;
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) r.index = index;
            // A face may answer to several family names (localised ones); any of them is the family.
            r.substituted = true;
            FcChar8* name = nullptr;
            for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
                // The first name is kept for the substitution warning unless a later one equals
                // the request.
                if (i == 0) r.family = reinterpret_cast<const char*>(name);
                if (SameName(reinterpret_cast<const char*>(name), family)) {
                    r.substituted = false;
                    r.family = family;
                }
            }
            // These defaults stand when the match does not state a weight or slant, so a requested
            // style is then synthesised.
            int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
            FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(match, FC_SLANT, 0, &slant);
            // A demibold face counts as bold enough, and below an oblique one counts as italic, so
            // neither style is applied twice.
            r.synthBold = bold && weight < FC_WEIGHT_DEMIBOLD;
            r.synthItalic = italic && slant == FC_SLANT_ROMAN;
            out = std::move(r);
        }
        FcPatternDestroy(match);
        return out;
    }

    void WarnOnce(const std::string& key, const std::string& text) {
        if (warned_.First(key)) Log::Warning(text);
    }

    bool ttfReady_ = false;
    FcConfig* config_ = nullptr;
    // Keyed by family, bold, italic; an empty value records that no font was found.
    std::map<std::tuple<std::string, bool, bool>, std::optional<Resolved>> resolved_;
    // Keyed by file, face index, synthesised bold, synthesised italic, pixel size.
    std::map<std::tuple<std::string, int, bool, bool, int>, FontHandle> open_;
    OncePerEngine warned_;
};

} // namespace

FontHandle Fonts::Get(const std::string& family, bool bold, bool italic, int pixelSize) {
    Library& library = Library::Get();
    const auto& resolved = library.Resolve(family, bold, italic);
    if (!resolved) return {};
    // Sizes outside the range are clamped, so 0 or a negative size opens the font at 1 pixel.
    return library.Open(*resolved, std::clamp(pixelSize, 1, kMaxPixelSize));
}

// Looks up the plain style, so the name can differ from the one a bold or italic request resolves
// to. Empty when nothing was found.
std::string Fonts::ResolvedFamily(const std::string& family) {
    const auto& resolved = Library::Get().Resolve(family, false, false);
    return resolved ? resolved->family : std::string();
}

// Width in pixels at the size the font was opened with; an empty handle or a failed measurement
// counts as 0.
int Fonts::MeasureWidth(const FontHandle& font, const std::string& text) {
    if (!font || text.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font.font, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

} // namespace kt
