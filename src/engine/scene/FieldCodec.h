// Reading field values from JSON, by the C++ type of the field.
//
//   bool, integers, floats      true, 3, 0.25 (an integer field refuses 2.5 and values out of range;
//                               a float refuses a value it would store as infinity, like 1e39)
//   std::string                 "text"
//   enums                       "MemberName", "A|B" for flag sets, or the number
//   glm::vec2 / vec3 / vec4     [x, y] / [x, y, z] / [x, y, z, w]
//   glm::quat                   [x, y, z, w], or {"euler": [x, y, z]} in degrees
//   Color                       [r, g, b], [r, g, b, a] or "#RRGGBB" / "#RRGGBBAA"
//   AnimationCurve              [[time, value], [time, value, inTangent, outTangent], ...]
//   LayerMask                   ["Skate", "Grind"], a single name, or the mask's number
//   std::vector<T>              [T, ...]
//   Ref<GameObject>, Ref<Transform>, Ref<SomeComponent>
//                               "Root/Child/Grandchild" (a path from the file's top-level objects),
//                               "#id" (an object's "id" in the file), or null
//   DataEvent                   [{"target": path, "component": "Type", "operation": "Name", "arg": value}]
//   TemplateRef                 "templateName"
//   AssetRef<T>                 "assetName": content/FOLDER/assetName.json, read as a T record
//   clip and sound references   "clipName" (types that mark themselves with kNamedInData)
//   std::map<std::string, T>    {"key": T, ...}
//   registered records          {"field": value, ...}
//
// A registration needs only a `FieldType` per member type: its kind and, for lists, maps, references
// and assets, a few plain functions that create, reach into and assign values of that type. It holds
// no JSON, so registering a component compiles no JSON code; the readers themselves are compiled once,
// in FieldCodec.cpp, and dispatch on the kind.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

#include <glm/fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace kt {

struct Color;
class AnimationCurve;
struct LayerMask;
class DataEvent;
struct TemplateRef;
template <class T> class AssetRef;

enum class FieldKind {
    Unsupported, // a type with no reader: data that names the field gets an error
    Bool,
    Integer,
    Float,
    Double,
    String,
    Enum,
    Vec2,
    Vec3,
    Vec4,
    Quat,
    Color,
    Curve,
    LayerMask,
    DataEvent,
    TemplateRef,
    List,
    Map,
    NamedInData,
    AssetRef,
    Ref,
    Record,
};

// What the readers need to know about one C++ type, made once per type by `FieldTypeOf<T>()`.
struct FieldType {
    FieldKind kind = FieldKind::Unsupported;
    std::type_index type = typeid(void); // the type itself; an asset's record type; a reference's target

    // Integers and enums: the stored range and how to store.
    int64_t min = 0;
    int64_t max = 0;
    void (*setInteger)(void* out, int64_t value) = nullptr;

    // Lists and maps: the element type, and a scratch container that is filled and then moved into the
    // field (moved, not copied: references read inside point at its elements).
    const FieldType* element = nullptr;
    void* (*create)(size_t count) = nullptr;
    void (*destroy)(void* container) = nullptr;
    void* (*at)(void* list, size_t index) = nullptr;            // lists
    void* (*slot)(void* map, const std::string& key) = nullptr; // maps
    void (*moveInto)(void* from, void* to) = nullptr;

    // Named values, assets and references: clearing (null in data) and assigning.
    void (*clear)(void* out) = nullptr;
    std::string* (*name)(void* out) = nullptr; // kNamedInData
    void (*setAsset)(void* out, std::string name, std::shared_ptr<const void> asset) = nullptr;
    enum class RefTarget { Object, Transform, Component } refTarget = RefTarget::Object;
    Object* (*pick)(GameObject& found) = nullptr;
    void (*setRef)(void* out, Object* target) = nullptr;
};

template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T> struct IsMap : std::false_type {};
template <class V, class C, class A> struct IsMap<std::map<std::string, V, C, A>> : std::true_type {};
template <class T> struct IsAssetRef : std::false_type {};
template <class T> struct IsAssetRef<AssetRef<T>> : std::true_type { using Target = T; };
template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type { using Target = T; };

template <class T> const FieldType& FieldTypeOf();

template <class T> FieldType MakeFieldType() {
    FieldType f;
    f.type = std::type_index(typeid(T));
    if constexpr (std::is_same_v<T, bool>) {
        f.kind = FieldKind::Bool;
    } else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) {
        using Stored = std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>;
        using Number = typename Stored::type;
        f.kind = std::is_enum_v<T> ? FieldKind::Enum : FieldKind::Integer;
        f.min = static_cast<int64_t>(std::numeric_limits<Number>::min());
        f.max = static_cast<int64_t>(
            std::min<uint64_t>(std::numeric_limits<Number>::max(), std::numeric_limits<int64_t>::max()));
        f.setInteger = [](void* out, int64_t v) { *static_cast<T*>(out) = static_cast<T>(v); };
    } else if constexpr (std::is_same_v<T, float>) {
        f.kind = FieldKind::Float;
    } else if constexpr (std::is_same_v<T, double>) {
        f.kind = FieldKind::Double;
    } else if constexpr (std::is_same_v<T, std::string>) {
        f.kind = FieldKind::String;
    } else if constexpr (std::is_same_v<T, glm::vec2>) {
        f.kind = FieldKind::Vec2;
    } else if constexpr (std::is_same_v<T, glm::vec3>) {
        f.kind = FieldKind::Vec3;
    } else if constexpr (std::is_same_v<T, glm::vec4>) {
        f.kind = FieldKind::Vec4;
    } else if constexpr (std::is_same_v<T, glm::quat>) {
        f.kind = FieldKind::Quat;
    } else if constexpr (std::is_same_v<T, Color>) {
        f.kind = FieldKind::Color;
    } else if constexpr (std::is_same_v<T, AnimationCurve>) {
        f.kind = FieldKind::Curve;
    } else if constexpr (std::is_same_v<T, LayerMask>) {
        f.kind = FieldKind::LayerMask;
    } else if constexpr (std::is_same_v<T, DataEvent>) {
        f.kind = FieldKind::DataEvent;
    } else if constexpr (std::is_same_v<T, TemplateRef>) {
        f.kind = FieldKind::TemplateRef;
    } else if constexpr (IsVector<T>::value) {
        f.kind = FieldKind::List;
        f.element = &FieldTypeOf<typename T::value_type>();
        f.create = [](size_t count) -> void* { return new T(count); };
        f.destroy = [](void* list) { delete static_cast<T*>(list); };
        f.at = [](void* list, size_t i) -> void* { return &(*static_cast<T*>(list))[i]; };
        f.moveInto = [](void* from, void* to) { *static_cast<T*>(to) = std::move(*static_cast<T*>(from)); };
    } else if constexpr (IsMap<T>::value) {
        f.kind = FieldKind::Map;
        f.element = &FieldTypeOf<typename T::mapped_type>();
        f.create = [](size_t) -> void* { return new T(); };
        f.destroy = [](void* map) { delete static_cast<T*>(map); };
        f.slot = [](void* map, const std::string& key) -> void* { return &(*static_cast<T*>(map))[key]; };
        f.moveInto = [](void* from, void* to) { *static_cast<T*>(to) = std::move(*static_cast<T*>(from)); };
    } else if constexpr (requires { T::kNamedInData; }) {
        f.kind = FieldKind::NamedInData;
        f.clear = [](void* out) { *static_cast<T*>(out) = T{}; };
        f.name = [](void* out) { return &static_cast<T*>(out)->name; };
    } else if constexpr (IsAssetRef<T>::value) {
        f.kind = FieldKind::AssetRef;
        f.type = std::type_index(typeid(typename IsAssetRef<T>::Target));
        f.clear = [](void* out) { *static_cast<T*>(out) = T{}; };
        f.setAsset = [](void* out, std::string name, std::shared_ptr<const void> asset) {
            using Target = typename IsAssetRef<T>::Target;
            *static_cast<T*>(out) =
                T(std::move(name), std::static_pointer_cast<const Target>(std::move(asset)));
        };
    } else if constexpr (IsRef<T>::value) {
        using Target = typename IsRef<T>::Target;
        f.kind = FieldKind::Ref;
        f.type = std::type_index(typeid(Target));
        if constexpr (std::is_same_v<Target, GameObject>) {
            f.refTarget = FieldType::RefTarget::Object;
            f.pick = [](GameObject& o) -> Object* { return &o; };
        } else if constexpr (std::is_same_v<Target, Transform>) {
            f.refTarget = FieldType::RefTarget::Transform;
            f.pick = [](GameObject& o) -> Object* { return &o.transform(); };
        } else {
            static_assert(std::is_base_of_v<Component, Target>, "Ref fields refer to objects or components");
            f.refTarget = FieldType::RefTarget::Component;
            f.pick = [](GameObject& o) -> Object* { return o.GetComponent<Target>(); };
        }
        f.setRef = [](void* out, Object* target) { *static_cast<T*>(out) = T(static_cast<Target*>(target)); };
    } else {
        // Registered records are found by type when read; unregistered ones read as unsupported then.
        f.kind = FieldKind::Record;
    }
    return f;
}

template <class T> const FieldType& FieldTypeOf() {
    static const FieldType type = MakeFieldType<T>();
    return type;
}

// Reads `j` into `out`, a value of the type `type` describes; `range`, when given, bounds numbers (each
// element of a list or vector). False after reporting the problem to `r`, with `out` unchanged.
bool ReadField(const Json& j, void* out, const FieldType& type, const FieldRange* range, FieldReader& r);

template <class T> bool ReadValue(const Json& j, T& out, FieldReader& r) {
    return ReadField(j, &out, FieldTypeOf<T>(), nullptr, r);
}

bool ReadBool(const Json& j, bool& out, FieldReader& r);
bool ReadInteger(const Json& j, int64_t& out, int64_t min, int64_t max, FieldReader& r);
bool ReadDouble(const Json& j, double& out, FieldReader& r);
bool ReadString(const Json& j, std::string& out, FieldReader& r);
// [x, y, z, w] (normalised; zero refused) or {"euler": [x, y, z]} in degrees.
bool ReadQuat(const Json& j, glm::quat& out, FieldReader& r);
// A registered record: every key must name one of its fields.
bool ReadRecord(const Json& j, void* record, const TypeInfo& type, FieldReader& r);

} // namespace kt
