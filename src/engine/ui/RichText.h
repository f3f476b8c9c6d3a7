// Rich-text markup of interface texts, split into runs of one style.
//
//   <b>bold</b>   <i>italic</i>   <color=#RRGGBB>..</color>   <color=#RRGGBBAA>..</color>
//   <color=red>..</color> (white, black, red, green, blue, yellow, cyan, magenta, grey/gray, orange)
//
// Tags nest; a closing tag ends the innermost open tag of its kind, and tags left open run to the
// end. Anything that is not one of these tags (an unknown tag, a closing tag with nothing open, a bad
// colour) stays in the text as written.
#pragma once

#include "engine/math/Color.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kt {

struct TextRun {
    std::string text; // UTF-8
    bool bold = false;
    bool italic = false;
    std::optional<Color> color; // none: the text's own colour

    friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Runs in order, neighbours of the same style merged, empty runs left out. Without `rich` the whole
// text is one run, tags and all.
std::vector<TextRun> ParseRichText(std::string_view text, bool rich = true);

} // namespace kt
