// How the JSON library's errors become our messages: the line of a byte offset, and the library's
// problem without its own prefix and position (our messages name file and line themselves).
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace kt {

// The line of a byte offset as the library counts it (the offset of the character after the error).
inline int JsonLineAt(std::string_view text, size_t byte) {
    int line = 1;
    const size_t end = std::min(byte, text.size());
    for (size_t i = 0; i + 1 < end; ++i)
        if (text[i] == '\n') ++line;
    return line;
}

// "[json.exception.parse_error.101] parse error at line 5, column 5: syntax error ..." becomes
// "syntax error ...".
inline std::string JsonLibraryProblem(std::string what) {
    if (const size_t close = what.find("] ");
        what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
        what = what.substr(close + 2);
    if (const size_t colon = what.find(": "); what.rfind("parse error", 0) == 0 && colon != std::string::npos)
        what = what.substr(colon + 2);
    return what;
}

} // namespace kt
