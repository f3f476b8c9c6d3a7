// The context in which values are read from a data file: where we are (for messages), and the
// references that can only be resolved once every object of the file exists.
//
// Readers report the first problem through `Fail`, which composes the full message:
//   content/scenes/x.json:41: object 'Rider' component 'PlayerMainController' field 'pumpMaxSpeed': expected
//   a number, got a string
#pragma once

#include "engine/scene/JsonSource.h"

#include <functional>
#include <optional>
#include <string>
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
    void SetPointer(std::string pointer) { pointer_ = std::move(pointer); }
    const std::string& pointer() const { return pointer_; }

    // "file:line: subject[path]"
    std::string Where() const;
    // Records the first problem and returns false, so that readers can `return r.Fail(...)`.
    bool Fail(const std::string& problem);
    // Records a message that already names its place.
    bool FailComplete(const std::string& message);
    bool Expected(const char* expected, const Json& got);
    bool failed() const { return error_.has_value(); }
    const std::optional<std::string>& error() const { return error_; }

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

} // namespace kt
