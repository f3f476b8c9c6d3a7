#include "engine/scene/JsonSource.h"

#include <fstream>
#include <sstream>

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

std::string JsonPointerEscape(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

Result<JsonSource> JsonSource::Load(const std::string& path, std::string displayName) {
    if (displayName.empty()) displayName = path;
    std::ifstream in(path, std::ios::binary);
    if (!in) return LoadError{displayName + ": cannot open the file"};
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), std::move(displayName));
}

Result<JsonSource> JsonSource::Parse(std::string text, std::string displayName) {
    JsonSource source;
    source.name_ = std::move(displayName);
    try {
        source.root_ = Json::parse(text);
    } catch (const Json::parse_error& e) {
        // Turn the byte offset into a line and drop the library's "[json.exception...]" prefix.
        int line = 1;
        const size_t end = std::min<size_t>(e.byte, text.size());
        for (size_t i = 0; i + 1 < end; ++i)
            if (text[i] == '\n') ++line;
        std::string what = e.what();
        if (const size_t close = what.find("] "); what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
            what = what.substr(close + 2);
        return LoadError{source.name_ + ":" + std::to_string(line) + ": " + what};
    }
    source.IndexLines(text);
    return source;
}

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
// A scan of text that is already known to be valid JSON.
class LineScanner {
public:
    LineScanner(const std::string& text, std::unordered_map<std::string, int>& lines) : s_(text), lines_(lines) {}

    void Run() {
        SkipSpace();
        Value("");
    }

private:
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

    void Value(const std::string& pointer) {
        lines_[pointer] = line_;
        if (i_ >= s_.size()) return;
        const char c = s_[i_];
        if (c == '{') {
            ++i_;
            SkipSpace();
            while (i_ < s_.size() && s_[i_] != '}') {
                const std::string key = String();
                SkipSpace();
                ++i_; // ':'
                SkipSpace();
                Value(pointer + "/" + JsonPointerEscape(key));
                SkipSpace();
                if (i_ < s_.size() && s_[i_] == ',') {
                    ++i_;
                    SkipSpace();
                }
            }
            ++i_;
        } else if (c == '[') {
            ++i_;
            SkipSpace();
            size_t index = 0;
            while (i_ < s_.size() && s_[i_] != ']') {
                Value(pointer + "/" + std::to_string(index++));
                SkipSpace();
                if (i_ < s_.size() && s_[i_] == ',') {
                    ++i_;
                    SkipSpace();
                }
            }
            ++i_;
        } else if (c == '"') {
            String();
        } else {
            while (i_ < s_.size() && s_[i_] != ',' && s_[i_] != '}' && s_[i_] != ']' && s_[i_] != ' ' &&
                   s_[i_] != '\n' && s_[i_] != '\r' && s_[i_] != '\t')
                ++i_;
        }
    }

    const std::string& s_;
    std::unordered_map<std::string, int>& lines_;
    size_t i_ = 0;
    int line_ = 1;
};
} // namespace

void JsonSource::IndexLines(const std::string& text) { LineScanner(text, lines_).Run(); }

} // namespace kt
