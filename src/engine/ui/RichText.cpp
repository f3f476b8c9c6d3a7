/*
 * Splits marked-up text into styled runs in one left-to-right scan. ParseRichText tries each
 * possible tag on a copy of the current Style through ApplyTag. If the tag is accepted, Append
 * writes out the text before it in the old style and the copy takes over. A rejected tag stays in
 * the pending text, so it comes out as written.
 */
#include "engine/ui/RichText.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace kt {

namespace {

std::optional<Color> NamedColor(std::string_view name) {
    static const std::pair<std::string_view, Color> kNames[] = {
        {"white", Color::White},
        {"black", Color::Black},
        {"red", Color::Red},
        {"green", Color::Green},
        {"blue", Color::Blue},
        {"yellow", Color::Yellow},
        {"cyan", {0.0f, 1.0f, 1.0f, 1.0f}},
        {"magenta", {1.0f, 0.0f, 1.0f, 1.0f}},
        {"grey", Color::Gray},
        {"gray", Color::Gray},
        {"orange", {1.0f, 0.65f, 0.0f, 1.0f}},
    };
    for (const auto& [n, c] : kNames)
        if (n == name) return c;
    return std::nullopt;
}

// Quotes are dropped only as a matching pair, so 'red' in quotes gives red, while a lone quote is
// kept and matches no name. Names are compared exactly: Red with a capital is not found.
std::optional<Color> ParseColor(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    if (!value.empty() && value[0] == '#') return Color::FromHex(value);
    return NamedColor(value);
}

// Depths rather than flags, so in <b><b>x</b>y</b> the y is still bold. The colours form a stack,
// so closing one brings back the colour around it.
struct Style {
    int bold = 0, italic = 0;
    std::vector<Color> colors;
};

void Append(std::vector<TextRun>& runs, std::string_view text, const Style& style) {
    if (text.empty()) return;
    std::optional<Color> color;
    if (!style.colors.empty()) color = style.colors.back();
    const bool bold = style.bold > 0, italic = style.italic > 0;
    // Merging with the last run keeps tags without effect from splitting the text: a<b></b>b gives
    // the single run ab.
    if (!runs.empty() && runs.back().bold == bold && runs.back().italic == italic &&
        runs.back().color == color) {
        runs.back().text.append(text);
        return;
    }
    runs.push_back({std::string(text), bold, italic, color});
}

// Applies one tag (the text between '<' and '>'); false when it is not a tag we know.
bool ApplyTag(std::string_view tag, Style& style) {
    if (tag == "b" || tag == "i") {
        ++(tag == "b" ? style.bold : style.italic);
        return true;
    }
    if (tag == "/b" || tag == "/i") {
        int& depth = tag == "/b" ? style.bold : style.italic;
        // Refusing here keeps the depth from going negative and makes the caller leave the tag in
        // the text.
        if (depth == 0) return false;
        --depth;
        return true;
    }
    if (tag == "/color") {
        if (style.colors.empty()) return false;
        style.colors.pop_back();
        return true;
    }
    constexpr std::string_view kColor = "color=";
    if (tag.substr(0, kColor.size()) == kColor) {
        const auto color = ParseColor(tag.substr(kColor.size()));
        if (!color) return false;
        style.colors.push_back(*color);
        return true;
    }
    return false;
}

} // namespace

std::vector<TextRun> ParseRichText(std::string_view text, bool rich) {
    std::vector<TextRun> runs;
    if (!rich) {
        if (!text.empty()) runs.push_back({std::string(text), false, false, std::nullopt});
        return runs;
    }
    Style style;
    size_t plainStart = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        const size_t close = text.find('>', i + 1);
        // With no '>' left, no later '<' can be closed either, so the rest goes to the final
        // Append as plain text.
        if (close == std::string_view::npos) break;
        // A '<' inside the tag means this one was not a tag: look again from that '<'.
        const size_t inner = text.find('<', i + 1);
        if (inner != std::string_view::npos && inner < close) {
            i = inner;
            continue;
        }
        // The text before the tag still needs the old style, so the tag works on a copy until that
        // text is appended.
        Style next = style;
        if (ApplyTag(text.substr(i + 1, close - i - 1), next)) {
            Append(runs, text.substr(plainStart, i - plainStart), style);
            style = std::move(next);
            plainStart = close + 1;
        }
        // After a rejected tag only i moves on; plainStart stays, which keeps the tag's characters
        // in the next plain stretch.
        i = close + 1;
    }
    Append(runs, text.substr(plainStart), style);
    return runs;
}

} // namespace kt
