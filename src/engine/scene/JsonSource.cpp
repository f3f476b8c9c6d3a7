/*
 * Parses JSON text into a shared document and remembers on which line each value starts, so that
 * messages can name a file and line. Parsing comes first and collects errors as values; a second
 * pass over the same text then fills a map from JSON pointer to line. That pass relies on the
 * syntax having been accepted already and does not check it again. Lookups by pointer fall back to
 * the nearest enclosing value that has a line.
 */
#include "engine/scene/JsonSource.h"

#include "engine/services/JsonMessages.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace kt {

std::string JsonTypeName(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a bool";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "a number";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "an object";
    default: return "an unknown value";
    }
}

// "a/b~c" becomes "a~1b~0c". The line index and FieldReader's scopes both build pointers with
// this, so their keys match; an unescaped slash would look like one more level of nesting.
std::string JsonPointerEscape(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

Result<JsonSource> JsonSource::Load(const std::string& path, std::string displayName) {
    if (displayName.empty()) displayName = path;
    // Binary mode keeps the bytes as they are in the file. An empty file gets through to Parse and
    // fails there as a syntax error.
    std::ifstream in(path, std::ios::binary);
    if (!in) return LoadError{displayName + ": cannot open the file"};
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), std::move(displayName));
}

namespace {
// The library's DOM builder, with errors taken as values: every failure (a syntax error, and also a
// number too large for a double, which the library raises as a different exception) arrives here with
// its byte offset.
class DomBuilder final : public nlohmann::json_sax<Json> {
public:
    explicit DomBuilder(Json& root) : dom_(root, false) {}

    bool null() override { return dom_.null(); }
    bool boolean(bool v) override { return dom_.boolean(v); }
    bool number_integer(number_integer_t v) override { return dom_.number_integer(v); }
    bool number_unsigned(number_unsigned_t v) override { return dom_.number_unsigned(v); }
    bool number_float(number_float_t v, const string_t& text) override { return dom_.number_float(v, text); }
    bool string(string_t& v) override { return dom_.string(v); }
    bool binary(binary_t& v) override { return dom_.binary(v); }
    bool start_object(std::size_t n) override { return dom_.start_object(n); }
    bool key(string_t& v) override { return dom_.key(v); }
    bool end_object() override { return dom_.end_object(); }
    bool start_array(std::size_t n) override { return dom_.start_array(n); }
    bool end_array() override { return dom_.end_array(); }
    // Keeps the offset and text, since the exception is only lent for the call, and returns false
    // to stop the parse. Nothing is forwarded to dom_, so its own error handling is not used.
    bool parse_error(std::size_t byte, const std::string&, const nlohmann::detail::exception& e) override {
        errorByte = byte;
        error = e.what();
        return false;
    }

    std::size_t errorByte = 0;
    std::string error;

private:
    nlohmann::detail::json_sax_dom_parser<Json> dom_;
};

} // namespace

JsonSource::JsonSource() : root_(std::make_shared<const Json>()) {}

Result<JsonSource> JsonSource::Parse(std::string text, std::string displayName) {
    JsonSource source;
    source.name_ = std::move(displayName);
    auto root = std::make_shared<Json>();
    // The source holds the same document as const while the builder fills it through the local
    // pointer.
    source.root_ = root;
    DomBuilder builder(*root);
    bool parsed = false;
    try {
        parsed = Json::sax_parse(text, &builder);
    } catch (const Json::exception& e) {
        return LoadError{source.name_ + ": " + JsonLibraryProblem(e.what())};
    }
    if (!parsed) {
        if (builder.error.empty()) return LoadError{source.name_ + ": does not parse"};
        return LoadError{source.name_ + ":" + std::to_string(JsonLineAt(text, builder.errorByte)) + ": " +
                         JsonLibraryProblem(builder.error)};
    }
    if (const int line = source.IndexLines(text); line > 0)
        return LoadError{source.name_ + ":" + std::to_string(line) + ": nested deeper than " +
                         std::to_string(kMaxDepth) + " levels"};
    return source;
}

// Drops one segment at a time: "/a/5/b", then "/a/5", "/a" and "". A value that is not in the
// index thus gets its parent's line, and 0 means not even the root is indexed. A pointer that is
// not empty must start with '/', or there is nothing to cut at.
int JsonSource::LineOf(const std::string& pointer) const {
    std::string p = pointer;
    for (;;) {
        if (auto it = lines_.find(p); it != lines_.end()) return it->second;
        if (p.empty()) return 0;
        p.resize(p.rfind('/'));
    }
}

std::string JsonSource::Where(const std::string& pointer) const {
    const int line = LineOf(pointer);
    if (line > 0) return name_ + ":" + std::to_string(line);
    return name_ + " (at " + (pointer.empty() ? "/" : pointer) + ")";
}

namespace {
// A scan of text that is already known to be valid JSON, noting the line on which each value starts.
// It keeps its own stack rather than recursing, so that no file can exhaust the call stack.
class LineScanner {
public:
    LineScanner(const std::string& text, std::unordered_map<std::string, int>& lines, size_t maxDepth)
        : s_(text), lines_(lines), maxDepth_(maxDepth) {}

    // 0, or the line on which the nesting goes deeper than allowed.
    int Run() {
        struct Open {
            std::string pointer;
            size_t count = 0;
            bool isObject = false;
        };
        std::vector<Open> open;
        std::string pointer;
        SkipSpace();
        for (;;) {
            // A value starts here.
            lines_[pointer] = line_;
            if (i_ >= s_.size()) return 0;
            const char c = s_[i_];
            if (c == '{' || c == '[') {
                // Exactly maxDepth_ containers may be open at once; with a limit of 2, the third
                // bracket of [[[ is refused and its line returned.
                if (open.size() >= maxDepth_) return line_;
                ++i_;
                // The pointer moves into the stack entry and is built anew from it before the next
                // value is noted.
                open.push_back({std::move(pointer), 0, c == '{'});
            } else if (c == '"') {
                String();
            } else {
                Scalar();
            }
            // Close what ends here, then step to the next value.
            for (;;) {
                if (open.empty()) return 0;
                SkipSpace();
                if (i_ < s_.size() && s_[i_] == ',') {
                    ++i_;
                    SkipSpace();
                }
                if (i_ >= s_.size()) return 0;
                // Repeats for runs of closers such as ]}, and also handles empty containers, which
                // go straight from opening to closing.
                if (s_[i_] == '}' || s_[i_] == ']') {
                    ++i_;
                    open.pop_back();
                    continue;
                }
                Open& top = open.back();
                if (top.isObject) {
                    const std::string key = String();
                    SkipSpace();
                    ++i_; // ':'
                    SkipSpace();
                    // The line is noted after the key, colon and spaces, so it is the value's line
                    // even when the key stands above it. A repeated key takes the line of its last
                    // value, which is also the value the document keeps.
                    pointer = top.pointer + "/" + JsonPointerEscape(key);
                } else {
                    pointer = top.pointer + "/" + std::to_string(top.count);
                }
                ++top.count;
                break;
            }
        }
    }

private:
    // The one place that counts lines: valid JSON has no raw line break inside a string or scalar,
    // so the other scans need not look.
    void SkipSpace() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n')) {
            if (s_[i_] == '\n') ++line_;
            ++i_;
        }
    }

    std::string String() {
        std::string out;
        ++i_; // opening quote
        while (i_ < s_.size() && s_[i_] != '"') {
            // A backslash and the character after it are consumed together, so an escaped quote
            // does not end the string. Decoding matters for keys, which have to match the parsed
            // document's.
            if (s_[i_] == '\\' && i_ + 1 < s_.size()) {
                const char e = s_[i_ + 1];
                switch (e) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'u': out += "\\u"; break; // keys with \u escapes keep no exact pointer; lines fall back
                default: out += e; break;
                }
                i_ += 2;
                continue;
            }
            out += s_[i_++];
        }
        ++i_; // closing quote
        return out;
    }

    // Skips a number, true, false or null and leaves the delimiter for Run to handle.
    void Scalar() {
        while (i_ < s_.size() && s_[i_] != ',' && s_[i_] != '}' && s_[i_] != ']' && s_[i_] != ' ' &&
               s_[i_] != '\n' && s_[i_] != '\r' && s_[i_] != '\t')
            ++i_;
    }

    const std::string& s_;
    std::unordered_map<std::string, int>& lines_;
    size_t maxDepth_;
    size_t i_ = 0;
    // Line of the character at i_, counted from 1, which leaves 0 free to mean "no line".
    int line_ = 1;
};
} // namespace

// Adds to lines_ as it goes, so a scan stopped by the depth limit leaves a partial index; Parse
// then returns the error instead of the source.
int JsonSource::IndexLines(const std::string& text) { return LineScanner(text, lines_, kMaxDepth).Run(); }

} // namespace kt
