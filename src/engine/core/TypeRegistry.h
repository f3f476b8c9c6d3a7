// What the engine knows about each component and record type: its name, how to create it, its editor
// fields and its named operations.
//
// Types register once (see engine/scene/Reflect.h); the scene loader sets fields from data by name,
// `Invoke` and events set in data call operations by name. The registry is process-wide and filled by
// static registration before `main` runs; it is read-only afterwards.
//
// It names JSON only through its forward header: every component file includes this one, and only the
// readers (engine/scene/FieldCodec.cpp) look into values.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

namespace kt {

class Component;
class GameObject;
class FieldReader;
struct FieldType;
using Json = nlohmann::ordered_json;

// The argument of an operation called from data: none, an int, a float, a string or a bool.
using OperationArg = std::variant<std::monostate, int, float, std::string, bool>;
enum class ArgKind { None, Int, Float, String, Bool };
std::string_view ArgKindName(ArgKind kind);

// The values a number field accepts from data, with its unit for messages ("m/s"; empty for none).
// Checked against the value as the field stores it, so 0.1 in data meets a bound of 0.1f.
struct FieldRange {
    double min = 0.0;
    double max = 0.0;
    std::string unit;
};

struct FieldInfo {
    std::string name;
    const FieldType* type = nullptr;           // how a value of the member's type is read
    std::function<void*(void* object)> member; // the member inside an object of the declaring type
    std::optional<FieldRange> range;

    // Reads `value` into the field of `object` (a pointer to the declaring type); false after reporting
    // the problem to the reader, with the field left as it was. Defined with the readers, in
    // engine/scene/FieldCodec.cpp.
    bool read(void* object, const Json& value, FieldReader& reader) const;
};

struct OperationInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(void* object, const OperationArg& arg)> call;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    bool isComponent = false;
    std::optional<std::type_index> base; // a registered base type whose fields and operations it inherits
    // For components: adds a default-constructed instance to an object.
    std::function<Component*(GameObject&)> add;
    // For components: the pointer to the declaring type's part of a component of this type.
    std::function<void*(Component*)> fromComponent;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;

    // Own fields first, then those inherited; nullptr when absent.
    const FieldInfo* FindField(std::string_view field, const TypeInfo** owner = nullptr) const;
    const OperationInfo* FindOperation(std::string_view operation, const TypeInfo** owner = nullptr) const;
    const TypeInfo* baseInfo() const;
    bool IsA(const TypeInfo& other) const;
};

struct EnumInfo {
    std::string name;
    bool isFlags = false;
    std::vector<std::pair<std::string, int64_t>> members; // in declaration order

    std::optional<int64_t> ValueOf(std::string_view member) const;
    std::string NameOf(int64_t value) const; // "A|B" for flags; the number when no member matches
};

class TypeRegistry {
public:
    static TypeRegistry& Global();

    void Add(std::unique_ptr<TypeInfo> info);
    void AddEnum(std::type_index type, EnumInfo info);

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    const EnumInfo* FindEnum(std::type_index type) const;
    std::vector<const TypeInfo*> All() const;

private:
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;
    std::map<std::type_index, const TypeInfo*> byType_;
    std::map<std::type_index, EnumInfo> enums_;
};

// The registered name of an enum value ("A|B" for flags); the number for an unregistered enum.
template <class E> std::string EnumName(E value) {
    const EnumInfo* info = TypeRegistry::Global().FindEnum(std::type_index(typeid(E)));
    const auto number = static_cast<int64_t>(value);
    return info ? info->NameOf(number) : std::to_string(number);
}

// Calls `operation` on `component` with `arg`; logs an error and returns false when the type has no
// such operation or the argument does not fit it.
bool CallOperation(Component& component, std::string_view operation, const OperationArg& arg = {});

} // namespace kt
