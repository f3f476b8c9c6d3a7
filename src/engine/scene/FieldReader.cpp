#include "engine/scene/FieldReader.h"

namespace kt {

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

std::string FieldReader::Where() const {
    std::string where = source_->Where(pointer_);
    if (!subject_.empty()) {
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

} // namespace kt
