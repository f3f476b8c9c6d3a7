/*
 * Reads single JSON values into C++ variables and turns the first problem met into a message that
 * names its file, line and place. A shared cursor (JSON pointer, readable path and subject) says
 * where the reader stands; scopes extend it on the way into a nested value and put it back on the
 * way out. The typed reads check first and store last, and a mismatch ends in Fail, which builds
 * the message from the cursor at that moment. The cursor must therefore stand on a value before
 * that value is read.
 */
#include "engine/scene/FieldReader.h"

#include "engine/scene/FieldCodec.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace kt {

// The old lengths are taken before the body appends anything, so the destructor can undo the step
// by truncating. Scopes must end in reverse order of creation, and SetPointer must not replace the
// pointer while one lives, since the lengths count characters of the string as it was.
FieldReader::Scope::Scope(FieldReader& reader, std::string_view pointerSegment, std::string_view pathPart)
    : reader_(reader), pointerLength_(reader.pointer_.size()), pathLength_(reader.path_.size()) {
    reader_.pointer_ += '/';
    reader_.pointer_ += JsonPointerEscape(pointerSegment);
    reader_.path_ += pathPart;
}

FieldReader::Scope::~Scope() {
    reader_.pointer_.resize(pointerLength_);
    reader_.path_.resize(pathLength_);
}

FieldReader::Subject::Subject(FieldReader& reader, std::string subject)
    : reader_(reader), previous_(std::exchange(reader.subject_, std::move(subject))) {}

FieldReader::Subject::~Subject() { reader_.subject_ = std::move(previous_); }

// With subject "field 'tricks'" and path "[2].clip" the place reads field 'tricks[2].clip'; with
// "field ''" and ".speed" it reads field 'speed'. With an empty subject the path is dropped and
// just the file and line remain.
std::string FieldReader::Where() const {
    std::string where = source_->Where(pointer_);
    // A whole record read on its own (an asset file) is "field ''" until a field is named inside it.
    const bool wholeRecord = path_.empty() && subject_ == "field ''";
    if (!subject_.empty() && !wholeRecord) {
        where += ": ";
        where += subject_;
        if (!path_.empty()) {
            // The path goes inside the quotes of the field name: field 'tricks[2].clip'. A subject
            // ending in empty quotes (a whole record) takes the path without its leading dot.
            const bool emptyQuotes = where.size() >= 2 && where.compare(where.size() - 2, 2, "''") == 0;
            const std::string path = emptyQuotes && path_.front() == '.' ? path_.substr(1) : path_;
            if (where.back() == '\'')
                where.insert(where.size() - 1, path);
            else
                where += path;
        }
    }
    return where;
}

// Where() runs here, while the scopes around the bad value are still alive; once they unwind, the
// place is lost. Later failures keep the first message but still return false.
bool FieldReader::Fail(const std::string& problem) {
    if (!error_) error_ = Where() + ": " + problem;
    return false;
}

bool FieldReader::FailComplete(const std::string& message) {
    if (!error_) error_ = message;
    return false;
}

bool FieldReader::Expected(const char* expected, const Json& got) {
    return Fail(std::string("expected ") + expected + ", got " + JsonTypeName(got));
}

LoadError FieldReader::Error() const {
    return LoadError{error_.value_or(source_->name() + ": does not load")};
}

namespace {
// Whole numbers in full (-1000000, not -1e+06); others in the shortest form that reads back as the
// same value of their type, so that a float bound of 0.1f shows as 0.1.
template <class F> std::string ShortestText(F value) {
    // The 1e15 limit keeps the cast within long long. Infinity and NaN fail isfinite and are left
    // to to_chars.
    if (std::isfinite(value) && std::floor(value) == value && std::abs(value) < F(1e15))
        return std::to_string(static_cast<long long>(value));
    char text[32];
    // to_chars writes no terminating zero, so the string is built up to the returned end.
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}
std::string FloatText(float value) { return ShortestText(value); }

std::string Outside(const std::string& text, const std::string& min, const std::string& max,
                    const std::string& unit) {
    return text + " is outside " + min + " to " + max + (unit.empty() ? "" : " " + unit);
}
} // namespace

std::string NumberText(double value) { return ShortestText(value); }

// Both bounds are inclusive, and a NaN fails the comparison and is reported.
bool FieldReader::InRange(double value, const FieldRange& range, const std::string& text) {
    if (value >= range.min && value <= range.max) return true;
    return Fail(Outside(text, NumberText(range.min), NumberText(range.max), range.unit));
}

bool FieldReader::Bool(const Json& j, bool& out) {
    if (!j.is_boolean()) return Expected("a bool", j);
    out = j.get<bool>();
    return true;
}

bool FieldReader::Float(const Json& j, float& out, const FieldRange* range) {
    if (!j.is_number()) return Expected("a number", j);
    const double given = j.get<double>();
    const float stored = static_cast<float>(given);
    if (!std::isfinite(stored)) return Fail(NumberText(given) + " is too large for a float");
    // The bounds are compared as the field stores them, so that 0.1 in data meets a bound of 0.1f.
    if (range) {
        // As doubles, 0.1 is less than 0.1f (about 0.1000000015) and would miss that lower bound;
        // rounded to float, the two are equal.
        const float min = static_cast<float>(range->min);
        const float max = static_cast<float>(range->max);
        if (!(stored >= min && stored <= max))
            return Fail(Outside(NumberText(given), FloatText(min), FloatText(max), range->unit));
    }
    out = stored;
    return true;
}

bool FieldReader::Double(const Json& j, double& out, const FieldRange* range) {
    if (!j.is_number()) return Expected("a number", j);
    const double v = j.get<double>();
    if (range && !InRange(v, *range, NumberText(v))) return false;
    out = v;
    return true;
}

bool FieldReader::Int(const Json& j, int& out, const FieldRange* range) {
    int64_t v = 0;
    // Passing int's own limits is what lets the cast below narrow without loss. The declared range
    // is checked afterwards in double, which holds each int exactly.
    if (!ReadInteger(j, v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), *this))
        return false;
    if (range && !InRange(static_cast<double>(v), *range, NumberText(static_cast<double>(v)))) return false;
    out = static_cast<int>(v);
    return true;
}

bool FieldReader::String(const Json& j, std::string& out) {
    if (!j.is_string()) return Expected("a string", j);
    out = j.get<std::string>();
    return true;
}

bool FieldReader::Name(const Json& j, std::string& out) {
    if (!j.is_string()) return Expected("a name", j);
    if (j.get<std::string>().empty()) return Fail("expected a name, got an empty string");
    out = j.get<std::string>();
    return true;
}

bool FieldReader::Floats(const Json& j, float* out, size_t count) {
    const std::string expected = "a list of " + std::to_string(count) + " numbers";
    if (!j.is_array()) return Expected(expected, j);
    if (j.size() != count)
        return Fail("expected " + expected + ", got a list of " + std::to_string(j.size()));
    // Elements go into a temporary first, so a bad third number leaves all of `out` as it was.
    // `out` must have room for `count` floats.
    std::vector<float> values(count);
    for (size_t i = 0; i < count; ++i) {
        Scope scope(*this, std::to_string(i), "[" + std::to_string(i) + "]");
        if (!Float(j[i], values[i])) return false;
    }
    std::copy(values.begin(), values.end(), out);
    return true;
}

bool FieldReader::List(const Json& j) { return j.is_array() || Expected("a list", j); }

// Checks for unknown keys only: an absent key passes here and is left to Required, and an empty
// object is accepted.
bool FieldReader::Object(const Json& j, std::initializer_list<std::string_view> keys) {
    if (!j.is_object()) return Expected("an object", j);
    for (const auto& [key, value] : j.items()) {
        bool known = false;
        for (std::string_view k : keys)
            known = known || key == k;
        if (known) continue;
        std::string list;
        for (std::string_view k : keys)
            list += (list.empty() ? "" : ", ") + std::string(k);
        // Moves the pointer to the offending key so that the message gets that entry's line; the
        // empty path part leaves the readable place at the object.
        Scope scope(*this, key, "");
        return Fail("unknown key '" + key + "' (expected " + list + ")");
    }
    return true;
}

const Json* FieldReader::Required(const Json& j, std::string_view key) {
    // Without this check a list would be reported as missing the key, because find on a non-object
    // finds nothing.
    if (!j.is_object()) {
        Expected("an object", j);
        return nullptr;
    }
    // The result points into `j`, so it is valid only as long as `j` is. A key whose value is null
    // counts as present.
    if (const auto it = j.find(key); it != j.end()) return &*it;
    Missing(key);
    return nullptr;
}

bool FieldReader::Missing(std::string_view key) { return Fail("missing key '" + std::string(key) + "'"); }

} // namespace kt
