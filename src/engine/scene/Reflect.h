// Registering component, record and enumeration types, once, next to their definition.
//
//     KT_COMPONENT(Spinner) {
//         t.Field("degreesPerSecond", &Spinner::degreesPerSecond);
//         t.Operation("Reverse", &Spinner::Reverse);
//     }
//     KT_RECORD(Aerial) { t.Field("name", &Aerial::name); }
//     KT_ENUM(Spinner::Axis, {"X", 0}, {"Y", 1}, {"Z", 2})
//     KT_FLAGS(Direction, {"None", 0}, {"Up", 1}, {"Down", 2})
//
// Fields are the ones data may set (by the name given, which is the member's name in the code);
// operations are the ones `Invoke` and events set in data may call, with no argument or one int,
// float, string or bool. A type that derives from a registered type names it with `t.Base<Parent>()`
// and inherits its fields and operations. Registration runs before `main`.
//
// A number field (an integer, float or double, a list of them, or a vector, each component) may declare
// the values data may give it, with their unit for messages:
//     t.Field("pumpMaxSpeed", &PlayerMainController::pumpMaxSpeed).Range(0.1f, 100.0f, "m/s");
// The scene loader and a ride script's `set` then refuse anything outside it, naming the place:
//     ...field 'pumpMaxSpeed': -1000000 is outside 0.1 to 100 m/s
// and keep the field as it was. Every float field, ranged or not, refuses a value that it would store
// as infinity (1e39).
//
// This header compiles no JSON: a field's registration keeps a `FieldType` for its member type
// (engine/scene/FieldCodec.h), and the readers are compiled once, in FieldCodec.cpp.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Macros.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/Asset.h"
#include "engine/scene/FieldCodec.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>

namespace kt {

// What `TypeBuilder::Field` returns: the options of the field just registered.
template <class M> class FieldOptions {
public:
    FieldOptions(TypeInfo& info, size_t index) : info_(info), index_(index) {}

    // The values data may give; `unit` ("m/s", "deg", "") follows them in messages.
    FieldOptions& Range(double min, double max, std::string unit = {}) {
        static_assert(IsRangeable<M>(), "a range applies to numbers, lists of numbers and vectors");
        info_.fields[index_].range = FieldRange{min, max, std::move(unit)};
        return *this;
    }

private:
    template <class V> static constexpr bool IsRangeable() {
        if constexpr (IsVector<V>::value) return IsRangeable<typename V::value_type>();
        return (std::is_arithmetic_v<V> && !std::is_same_v<V, bool>) || std::is_same_v<V, glm::vec2> ||
               std::is_same_v<V, glm::vec3> || std::is_same_v<V, glm::vec4>;
    }

    TypeInfo& info_;
    size_t index_;
};

template <class T> class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class M> FieldOptions<M> Field(std::string name, M T::*member) {
        FieldInfo& field = info_.fields.emplace_back();
        field.name = std::move(name);
        field.type = &FieldTypeOf<M>();
        field.member = [member](void* object) -> void* { return &(static_cast<T*>(object)->*member); };
        return FieldOptions<M>(info_, info_.fields.size() - 1);
    }

    template <class B> TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>);
        info_.base = std::type_index(typeid(B));
        return *this;
    }

    TypeBuilder& Operation(std::string name, void (T::*fn)()) {
        return Add(std::move(name), ArgKind::None, [fn](T& t, const OperationArg&) { (t.*fn)(); });
    }
    TypeBuilder& Operation(std::string name, void (T::*fn)(int)) {
        return Add(std::move(name), ArgKind::Int,
                   [fn](T& t, const OperationArg& a) { (t.*fn)(std::get<int>(a)); });
    }
    TypeBuilder& Operation(std::string name, void (T::*fn)(float)) {
        return Add(std::move(name), ArgKind::Float,
                   [fn](T& t, const OperationArg& a) { (t.*fn)(std::get<float>(a)); });
    }
    TypeBuilder& Operation(std::string name, void (T::*fn)(bool)) {
        return Add(std::move(name), ArgKind::Bool,
                   [fn](T& t, const OperationArg& a) { (t.*fn)(std::get<bool>(a)); });
    }
    TypeBuilder& Operation(std::string name, void (T::*fn)(const std::string&)) {
        return Add(std::move(name), ArgKind::String,
                   [fn](T& t, const OperationArg& a) { (t.*fn)(std::get<std::string>(a)); });
    }
    TypeBuilder& Operation(std::string name, void (T::*fn)(std::string)) {
        return Add(std::move(name), ArgKind::String,
                   [fn](T& t, const OperationArg& a) { (t.*fn)(std::get<std::string>(a)); });
    }

private:
    template <class F> TypeBuilder& Add(std::string name, ArgKind arg, F call) {
        info_.operations.push_back(
            OperationInfo{std::move(name), arg, [call](void* object, const OperationArg& a) {
                              call(*static_cast<T*>(object), a);
                          }});
        return *this;
    }
    TypeInfo& info_;
};

template <class T> struct TypeRegistrar {
    TypeRegistrar(const char* name, void (*reflect)(TypeBuilder<T>&)) {
        auto info = std::make_unique<TypeInfo>();
        info->name = name;
        info->type = std::type_index(typeid(T));
        if constexpr (std::is_base_of_v<Component, T>) {
            info->isComponent = true;
            if constexpr (std::is_default_constructible_v<T>)
                info->add = [](GameObject& o) -> Component* { return o.AddComponent<T>(); };
            info->fromComponent = [](Component* c) -> void* { return static_cast<T*>(c); };
        }
        TypeBuilder<T> builder(*info);
        reflect(builder);
        TypeRegistry::Global().Add(std::move(info));
    }
};

struct EnumRegistrar {
    EnumRegistrar(std::type_index type, const char* name, bool flags,
                  std::initializer_list<std::pair<const char*, int64_t>> members) {
        EnumInfo info;
        info.name = name;
        info.isFlags = flags;
        for (const auto& [member, value] : members)
            info.members.emplace_back(member, value);
        TypeRegistry::Global().AddEnum(type, std::move(info));
    }
};

} // namespace kt

// Registers a component or record type under its own name; the braces that follow fill in its fields
// and operations through `t`.
#define KT_REGISTER_TYPE(Type, Name)                                                                         \
    static void KT_CONCAT(kt_reflect_, __LINE__)(::kt::TypeBuilder<Type> & t);                               \
    static const ::kt::TypeRegistrar<Type> KT_CONCAT(kt_registrar_,                                          \
                                                     __LINE__)(Name, &KT_CONCAT(kt_reflect_, __LINE__));     \
    static void KT_CONCAT(kt_reflect_, __LINE__)([[maybe_unused]] ::kt::TypeBuilder<Type> & t)

#define KT_COMPONENT(Type) KT_REGISTER_TYPE(Type, #Type)
#define KT_RECORD(Type) KT_REGISTER_TYPE(Type, #Type)

#define KT_ENUM(Type, ...)                                                                                   \
    static const ::kt::EnumRegistrar KT_CONCAT(kt_enum_, __LINE__)(std::type_index(typeid(Type)), #Type,     \
                                                                   false, {__VA_ARGS__});
#define KT_FLAGS(Type, ...)                                                                                  \
    static const ::kt::EnumRegistrar KT_CONCAT(kt_enum_, __LINE__)(std::type_index(typeid(Type)), #Type,     \
                                                                   true, {__VA_ARGS__});
