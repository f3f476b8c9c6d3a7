// Reading field values from JSON, by the C++ type of the field.
//
//   bool, integers, floats      true, 3, 0.25 (an integer field refuses 2.5 and values out of range)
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
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Color.h"
#include "engine/scene/Asset.h"
#include "engine/scene/DataEvent.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Template.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <limits>
#include <map>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace kt {

bool ReadBool(const Json& j, bool& out, FieldReader& r);
bool ReadInteger(const Json& j, int64_t& out, int64_t min, int64_t max, FieldReader& r);
bool ReadDouble(const Json& j, double& out, FieldReader& r);
bool ReadString(const Json& j, std::string& out, FieldReader& r);
bool ReadEnum(const Json& j, int64_t& out, std::type_index type, FieldReader& r);
bool ReadFloats(const Json& j, float* out, size_t count, FieldReader& r);
bool ReadQuat(const Json& j, glm::quat& out, FieldReader& r);
bool ReadColor(const Json& j, Color& out, FieldReader& r);
bool ReadCurve(const Json& j, AnimationCurve& out, FieldReader& r);
bool ReadLayerMask(const Json& j, LayerMask& out, FieldReader& r);
bool ReadDataEvent(const Json& j, DataEvent& out, FieldReader& r);
bool ReadTemplateRef(const Json& j, TemplateRef& out, FieldReader& r);
// A registered record: every key must name one of its fields.
bool ReadRecord(const Json& j, void* record, const TypeInfo& type, FieldReader& r);
// Defers a reference; `pick` finds the target on the object the path names.
bool ReadReference(const Json& j, FieldReader& r, std::string wanted,
                   std::function<Object*(GameObject&)> pick, std::function<void(Object*)> assign);

template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T> struct IsMap : std::false_type {};
template <class V, class C, class A> struct IsMap<std::map<std::string, V, C, A>> : std::true_type {};
template <class T> struct IsAssetRef : std::false_type {};
template <class T> struct IsAssetRef<AssetRef<T>> : std::true_type { using Target = T; };
template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type { using Target = T; };

template <class T> bool ReadValue(const Json& j, T& out, FieldReader& r);

template <class T> std::string ComponentTypeName() {
    const TypeInfo* info = TypeRegistry::Global().Find(std::type_index(typeid(T)));
    return info ? info->name : std::string("component");
}

template <class T> bool ReadValue(const Json& j, T& out, FieldReader& r) {
    if constexpr (std::is_same_v<T, bool>) {
        return ReadBool(j, out, r);
    } else if constexpr (std::is_enum_v<T>) {
        int64_t v = 0;
        if (!ReadEnum(j, v, std::type_index(typeid(T)), r)) return false;
        out = static_cast<T>(v);
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        int64_t v = 0;
        if (!ReadInteger(j, v, static_cast<int64_t>(std::numeric_limits<T>::min()),
                         static_cast<int64_t>(std::min<uint64_t>(std::numeric_limits<T>::max(),
                                                                 std::numeric_limits<int64_t>::max())),
                         r))
            return false;
        out = static_cast<T>(v);
        return true;
    } else if constexpr (std::is_floating_point_v<T>) {
        double v = 0;
        if (!ReadDouble(j, v, r)) return false;
        out = static_cast<T>(v);
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return ReadString(j, out, r);
    } else if constexpr (std::is_same_v<T, glm::vec2>) {
        return ReadFloats(j, &out.x, 2, r);
    } else if constexpr (std::is_same_v<T, glm::vec3>) {
        return ReadFloats(j, &out.x, 3, r);
    } else if constexpr (std::is_same_v<T, glm::vec4>) {
        return ReadFloats(j, &out.x, 4, r);
    } else if constexpr (std::is_same_v<T, glm::quat>) {
        return ReadQuat(j, out, r);
    } else if constexpr (std::is_same_v<T, Color>) {
        return ReadColor(j, out, r);
    } else if constexpr (std::is_same_v<T, AnimationCurve>) {
        return ReadCurve(j, out, r);
    } else if constexpr (std::is_same_v<T, LayerMask>) {
        return ReadLayerMask(j, out, r);
    } else if constexpr (std::is_same_v<T, DataEvent>) {
        return ReadDataEvent(j, out, r);
    } else if constexpr (std::is_same_v<T, TemplateRef>) {
        return ReadTemplateRef(j, out, r);
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) return r.Expected("a list", j);
        T list(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            FieldReader::Scope scope(r, std::to_string(i), "[" + std::to_string(i) + "]");
            if (!ReadValue(j[i], list[i], r)) return false;
        }
        // References inside point at the elements; the list is moved, not copied, so they stay valid.
        out = std::move(list);
        return true;
    } else if constexpr (IsMap<T>::value) {
        if (!j.is_object()) return r.Expected("an object", j);
        T map;
        for (const auto& [key, value] : j.items()) {
            FieldReader::Scope scope(r, key, "." + key);
            if (!ReadValue(value, map[key], r)) return false;
        }
        out = std::move(map);
        return true;
    } else if constexpr (requires { T::kNamedInData; }) {
        if (j.is_null()) {
            out = T{};
            return true;
        }
        return ReadString(j, out.name, r);
    } else if constexpr (IsAssetRef<T>::value) {
        using Target = typename IsAssetRef<T>::Target;
        if (j.is_null()) {
            out = T{};
            return true;
        }
        std::string name;
        if (!ReadString(j, name, r)) return false;
        auto asset = LoadAsset<Target>(name);
        if (!asset) return r.Fail(asset.error().message);
        out = T(std::move(name), std::move(asset).value());
        return true;
    } else if constexpr (IsRef<T>::value) {
        using Target = typename IsRef<T>::Target;
        std::function<Object*(GameObject&)> pick;
        std::string wanted;
        if constexpr (std::is_same_v<Target, GameObject>) {
            wanted = "object";
            pick = [](GameObject& o) -> Object* { return &o; };
        } else if constexpr (std::is_same_v<Target, Transform>) {
            wanted = "transform";
            pick = [](GameObject& o) -> Object* { return &o.transform(); };
        } else {
            static_assert(std::is_base_of_v<Component, Target>, "Ref fields refer to objects or components");
            wanted = "component '" + ComponentTypeName<Target>() + "'";
            pick = [](GameObject& o) -> Object* { return o.GetComponent<Target>(); };
        }
        T* slot = &out;
        return ReadReference(j, r, std::move(wanted), std::move(pick),
                             [slot](Object* target) { *slot = T(static_cast<Target*>(target)); });
    } else {
        const TypeInfo* type = TypeRegistry::Global().Find(std::type_index(typeid(T)));
        if (!type) return r.Fail("this field's type cannot be read from data");
        return ReadRecord(j, &out, *type, r);
    }
}

} // namespace kt
