// A JSON data file with the line of every value, for error messages.
//
// The JSON library reports lines for syntax errors only; a scan of the text after a successful parse
// maps each value's JSON pointer ("/objects/0/components/1/fields/pumpMaxSpeed") to its line, so that
// every later complaint about a value can name the line it stands on. Every problem the library finds
// (a syntax error, a number beyond a double) comes back as a LoadError with its line; nothing throws.
//
// The header names the JSON type only (json_fwd.hpp), so that holding a source costs no compile time;
// code that looks into the values includes <nlohmann/json.hpp> itself.
#pragma once

#include "engine/core/Result.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kt {

using Json = nlohmann::ordered_json;

// "a number", "a string", "a bool", "null", "an object", "a list".
std::string JsonTypeName(const Json& value);
// A pointer segment with '~' and '/' escaped.
std::string JsonPointerEscape(std::string_view key);

class JsonSource {
public:
    // Deeper nesting is refused: no scene needs it, and the builders walk values recursively. A level of
    // the object hierarchy takes two (a "children" list and an object).
    static constexpr size_t kMaxDepth = 256;

    // Reads and parses `path`; `displayName` is how messages name it (default: the path).
    static Result<JsonSource> Load(const std::string& path, std::string displayName = {});
    static Result<JsonSource> Parse(std::string text, std::string displayName);

    const Json& root() const { return *root_; }
    const std::string& name() const { return name_; }
    // The line of the value at `pointer` (or of its nearest ancestor that has one); 0 if unknown.
    int LineOf(const std::string& pointer) const;
    // "name:line", or "name (at pointer)" when no line is known.
    std::string Where(const std::string& pointer) const;

private:
    // Returns 0, or the line at which the text nests deeper than kMaxDepth.
    int IndexLines(const std::string& text);

    JsonSource();

    std::string name_;
    std::shared_ptr<const Json> root_; // shared by copies: a parsed file is never edited
    std::unordered_map<std::string, int> lines_;
};

} // namespace kt
