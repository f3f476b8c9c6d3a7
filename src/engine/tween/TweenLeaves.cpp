/*
 * Types one text over another by counting characters rather than bytes, so that no cut falls
 * inside a well-formed UTF-8 sequence or a markup tag. Evaluate turns progress into a character
 * count and joins a prefix of the new text to the rest of the old one.
 */
#include "engine/tween/TweenLeaves.h"

#include <algorithm>
#include <cmath>

namespace kt::tween {

namespace {

// Bytes of the UTF-8 sequence that starts with `lead`; a stray continuation byte counts as one.
size_t CodePointBytes(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF7) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

// Past the markup tags that start at `pos`, if any.
size_t SkipTags(const std::string& text, size_t pos, bool richText) {
    while (richText && pos < text.size() && text[pos] == '<') {
        const size_t close = text.find('>', pos + 1);
        if (close == std::string::npos) break; // a lone '<' is a character
        pos = close + 1;
    }
    return pos;
}

} // namespace

size_t TextTween::PrefixBytes(const std::string& text, size_t characters, bool richText) {
    size_t pos = 0;
    size_t count = 0;
    for (;;) {
        const size_t tagsStart = pos;
        pos = SkipTags(text, pos, richText);
        if (pos >= text.size()) return text.size();
        // Cuts before the tags that precede the next character: for "<b>Hi</b>", 1 gives 4 bytes,
        // "<b>H", while 2 reaches the end and takes the closing tag too.
        if (count == characters) return tagsStart;
        pos = std::min(text.size(), pos + CodePointBytes(static_cast<unsigned char>(text[pos])));
        ++count;
    }
}

size_t TextTween::CharacterCount(const std::string& text, bool richText) {
    size_t pos = 0;
    size_t count = 0;
    for (;;) {
        pos = SkipTags(text, pos, richText);
        if (pos >= text.size()) return count;
        pos = std::min(text.size(), pos + CodePointBytes(static_cast<unsigned char>(text[pos])));
        ++count;
    }
}

void TextTween::Evaluate(double eased, double, bool) {
    const double total = static_cast<double>(CharacterCount(to, richText));
    // Clamping keeps an overshooting ease from giving a negative count. With 5 characters, 0.5
    // gives 2.5, rounded to 3.
    const auto shown = static_cast<size_t>(std::lround(std::clamp(eased, 0.0, 1.0) * total));
    if (shown == CharacterCount(to, richText)) {
        set(to);
        return;
    }
    set(to.substr(0, PrefixBytes(to, shown, richText)) + from_.substr(PrefixBytes(from_, shown, richText)));
}

} // namespace kt::tween
