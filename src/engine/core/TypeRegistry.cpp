#include "engine/core/TypeRegistry.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/services/Log.h"

#include <charconv>

namespace kt {

std::string_view ArgKindName(ArgKind kind) {
    switch (kind) {
    case ArgKind::None: return "no argument";
    case ArgKind::Int: return "an int";
    case ArgKind::Float: return "a float";
    case ArgKind::String: return "a string";
    case ArgKind::Bool: return "a bool";
    }
    return "no argument";
}

// The base is looked up on each call, so it may register after the types derived from it. An
// unregistered base gives nullptr, which ends the climb.
const TypeInfo* TypeInfo::baseInfo() const { return base ? TypeRegistry::Global().Find(*base) : nullptr; }

// The nearest type wins, so a derived field hides a base field of the same name. `owner` is
// written only on success.
const FieldInfo* TypeInfo::FindField(std::string_view field, const TypeInfo** owner) const {
    for (const TypeInfo* t = this; t; t = t->baseInfo())
        for (const FieldInfo& f : t->fields)
            if (f.name == field) {
                if (owner) *owner = t;
                return &f;
            }
    return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view operation, const TypeInfo** owner) const {
    for (const TypeInfo* t = this; t; t = t->baseInfo())
        for (const OperationInfo& op : t->operations)
            if (op.name == operation) {
                if (owner) *owner = t;
                return &op;
            }
    return nullptr;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->baseInfo())
        if (t == &other) return true;
    return false;
}

std::optional<int64_t> EnumInfo::ValueOf(std::string_view member) const {
    if (isFlags && member.find('|') != std::string_view::npos) {
        int64_t value = 0;
        while (!member.empty()) {
            const size_t bar = member.find('|');
            std::string_view part = member.substr(0, bar);
            while (!part.empty() && part.front() == ' ')
                part.remove_prefix(1);
            while (!part.empty() && part.back() == ' ')
                part.remove_suffix(1);
            const auto v = ValueOf(part);
            if (!v) return std::nullopt;
            value |= *v;
            member = bar == std::string_view::npos ? std::string_view{} : member.substr(bar + 1);
        }
        return value;
    }
    for (const auto& [memberName, value] : members)
        if (memberName == member) return value;
    return std::nullopt;
}

std::string EnumInfo::NameOf(int64_t value) const {
    for (const auto& [memberName, v] : members)
        if (v == value) return memberName;
    // Takes members greedily in declaration order, clearing their bits from `rest`. With A = 1, B
    // = 2 and C = 4, 5 gives "A|C", while 9 leaves bit 8 over and falls through to "9".
    if (isFlags && value != 0) {
        std::string out;
        int64_t rest = value;
        for (const auto& [memberName, v] : members)
            if (v != 0 && (rest & v) == v) {
                if (!out.empty()) out += '|';
                out += memberName;
                rest &= ~v;
            }
        if (rest == 0) return out;
    }
    return std::to_string(value);
}

TypeRegistry& TypeRegistry::Global() {
    // Built on first use, so static registrations in other source files can run in any order.
    static TypeRegistry registry;
    return registry;
}

void TypeRegistry::Add(std::unique_ptr<TypeInfo> info) {
    // Two types under one name would make scene data ambiguous; the first keeps the name.
    if (byName_.count(info->name)) {
        Log::Error("type '", info->name, "' is registered twice; keeping the first");
        return;
    }
    const TypeInfo* raw = info.get();
    byType_[info->type] = raw;
    byName_[info->name] = std::move(info);
}

// Unlike Add, a second registration replaces the first.
void TypeRegistry::AddEnum(std::type_index type, EnumInfo info) { enums_[type] = std::move(info); }

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    const auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    const auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

const EnumInfo* TypeRegistry::FindEnum(std::type_index type) const {
    const auto it = enums_.find(type);
    return it == enums_.end() ? nullptr : &it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> all;
    for (const auto& [name, info] : byName_)
        all.push_back(info.get());
    return all;
}

const TypeInfo* FindTypeInfo(const std::type_info& type) {
    return TypeRegistry::Global().Find(std::type_index(type));
}

namespace {
ArgKind KindOf(const OperationArg& arg) { return static_cast<ArgKind>(arg.index()); }
} // namespace

bool CallOperation(Component& component, std::string_view operation, const OperationArg& arg) {
    const TypeInfo* type = component.typeInfo();
    const TypeInfo* owner = nullptr;
    const OperationInfo* op = type ? type->FindOperation(operation, &owner) : nullptr;
    if (!op) {
        Log::Error("object '", component.gameObject().name(), "' component '", component.typeName(),
                   "' has no operation '", operation, "'");
        return false;
    }
    // Kinds must match exactly: an int is not converted for a float operation. An operation
    // without an argument accepts any and is still handed it.
    if (op->arg != KindOf(arg) && op->arg != ArgKind::None) {
        Log::Error("operation '", operation, "' of '", component.typeName(), "' takes ", ArgKindName(op->arg),
                   ", got ", ArgKindName(KindOf(arg)));
        return false;
    }
    // An inherited operation expects a pointer to the type that declares it, so the owner's
    // conversion is used, not that of the component's own type.
    op->call(owner->fromComponent(&component), arg);
    return true;
}

} // namespace kt
