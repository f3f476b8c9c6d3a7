// The one reader of data files: where we are (for messages), typed reads that phrase every problem
// alike, and the references that can only be resolved once every object of the file exists.
//
// Every loader (scenes and templates, the action map, parks, animation, layers, ride and pad scripts)
// reads through it, so every message has the same form, "FILE:LINE: PLACE: problem":
//   content/scenes/x.json:41: object 'Rider' component 'PlayerMainController' field 'pumpMaxSpeed': expected
//   a number, got a string
// The place is the subject (what the value belongs to: "object 'Rider' component 'C' field 'f'",
// "action 'Jump'") plus the path inside it; the line is that of the value at the current JSON pointer,
// which `Scope` extends while a nested value is read. Only the first problem is kept.
#pragma once

#include "engine/core/TypeRegistry.h"
#include "engine/scene/JsonSource.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kt {

class Object;
class GameObject;

// A reference waiting for its target: `path` ("Rider/FrontAxle", or "#id") is looked up among the
// file's objects, `pick` chooses what on the found object is meant (the object, its transform, a
// component of a type) and `assign` stores it.
struct PendingReference {
    std::string path;
    std::string where;  // "file:line: object 'A' component 'B' field 'c'"
    std::string wanted; // for messages, after "has no": "component 'Camera'"
    std::function<Object*(GameObject&)> pick;
    std::function<void(Object*)> assign;
    // Optional check once resolved (an operation name, say); returns a problem or "".
    std::function<std::string(Object*)> check;
};

class FieldReader {
public:
    explicit FieldReader(const JsonSource& source) : source_(&source) {}

    const JsonSource& source() const { return *source_; }

    // What the values read now belong to: "object 'Rider' component 'PlayerMainController' field 'f'".
    void SetSubject(std::string subject) { subject_ = std::move(subject); }
    const std::string& subject() const { return subject_; }

    // The JSON pointer of the value being read, and the readable path inside a field ("[2].clip").
    class Scope {
    public:
        Scope(FieldReader& reader, std::string_view pointerSegment, std::string_view pathPart);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        FieldReader& reader_;
        size_t pointerLength_;
        size_t pathLength_;
    };
    // Sets the subject while it lives (an entry of a list: "action 'Jump'"), then restores it.
    class Subject {
    public:
        Subject(FieldReader& reader, std::string subject);
        ~Subject();
        Subject(const Subject&) = delete;
        Subject& operator=(const Subject&) = delete;

    private:
        FieldReader& reader_;
        std::string previous_;
    };
    void SetPointer(std::string pointer) { pointer_ = std::move(pointer); }
    const std::string& pointer() const { return pointer_; }

    // "file:line: subject[path]"
    std::string Where() const;
    // Records the first problem and returns false, so that readers can `return r.Fail(...)`.
    bool Fail(const std::string& problem);
    // Records a message that already names its place.
    bool FailComplete(const std::string& message);
    bool Expected(const char* expected, const Json& got);
    bool Expected(const std::string& expected, const Json& got) { return Expected(expected.c_str(), got); }
    bool failed() const { return error_.has_value(); }
    const std::optional<std::string>& error() const { return error_; }
    // The problem as a value: the recorded one, or "FILE: does not load" if none was recorded.
    LoadError Error() const;

    // Typed reads of the value `j` (at the current pointer). Each stores into `out` and returns true,
    // or reports "expected a number, got a string" (or the value outside `range`) and returns false
    // with `out` unchanged. A float refuses what it would store as infinity (1e39).
    bool Bool(const Json& j, bool& out);
    bool Float(const Json& j, float& out, const FieldRange* range = nullptr);
    bool Double(const Json& j, double& out, const FieldRange* range = nullptr);
    bool Int(const Json& j, int& out, const FieldRange* range = nullptr);
    bool String(const Json& j, std::string& out);
    // A string that is not empty.
    bool Name(const Json& j, std::string& out);
    // `count` numbers in a list, read as floats.
    bool Floats(const Json& j, float* out, size_t count);
    bool List(const Json& j);
    // An object whose keys are all among `keys`; the first other key is reported as
    // "unknown key 'k' (expected a, b, c)" at its own line.
    bool Object(const Json& j, std::initializer_list<std::string_view> keys);
    // The value of `key` in the object `j`, or nullptr after reporting "missing key 'key'".
    const Json* Required(const Json& j, std::string_view key);
    // Reports "missing key 'key'"; false.
    bool Missing(std::string_view key);
    // Checks a number read from data against a declared range: "-1000000 is outside 0.1 to 100 m/s".
    bool InRange(double value, const FieldRange& range, const std::string& text);

    void Defer(PendingReference reference) { pending_.push_back(std::move(reference)); }
    std::vector<PendingReference>& pending() { return pending_; }

private:
    const JsonSource* source_;
    std::string subject_;
    std::string pointer_;
    std::string path_;
    std::optional<std::string> error_;
    std::vector<PendingReference> pending_;
};

// A number as data would show it: -1000000, 0.25, 1e+39.
std::string NumberText(double value);

} // namespace kt
