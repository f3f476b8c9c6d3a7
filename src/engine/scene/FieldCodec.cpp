/*
 * Turns JSON values into C++ fields, guided by the type descriptions in TypeRegistry. ReadField
 * picks a reader by kind; lists, maps and records come back to it for their parts, so nesting
 * follows the data. A reader returns false after reporting through FieldReader, and callers stop
 * at the first failure. Scopes opened on the way down tell the reader which part a message is
 * about. References to scene objects are not looked up here: they are deferred with a callback
 * that holds the address to fill, so that address must stay valid until the callbacks have run.
 */
#include "engine/scene/FieldCodec.h"

#include "engine/core/EngineContext.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Color.h"
#include "engine/math/Math.h"
#include "engine/scene/Asset.h"
#include "engine/scene/DataEvent.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace kt {

// Strict: 0, 1 and "true" are refused, since only a JSON true or false counts as a bool.
bool ReadBool(const Json& j, bool& out, FieldReader& r) {
    if (!j.is_boolean()) return r.Expected("a bool", j);
    out = j.get<bool>();
    return true;
}

// Accepts a whole number in either JSON form, so 3 and 3.0 both give 3 while 3.5 is refused. Both
// limits are inclusive, and `out` is written only when the value lies within them.
bool ReadInteger(const Json& j, int64_t& out, int64_t min, int64_t max, FieldReader& r) {
    // The type's own range, in the words of a declared one: "128 is outside -128 to 127".
    const auto outside = [&] {
        return r.Fail(j.dump() + " is outside " + std::to_string(min) + " to " + std::to_string(max));
    };
    if (j.is_number_integer()) {
        // Must come before the signed read: 18446744073709551615 would turn into -1 as an int64_t
        // and then pass the check of a range such as -128 to 127.
        if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(max)) return outside();
        const int64_t v = j.get<int64_t>();
        if (v < min || v > max) return outside();
        out = v;
        return true;
    }
    if (j.is_number_float()) {
        const double d = j.get<double>();
        if (std::floor(d) != d) return r.Fail("expected a whole number, got " + j.dump());
        // Compared against max + 1: a 64-bit max rounds up to 2^63 as a double, and casting 2^63 back
        // to an integer is undefined.
        if (d < static_cast<double>(min) || d >= static_cast<double>(max) + 1.0) return outside();
        out = static_cast<int64_t>(d);
        return true;
    }
    return r.Expected("a whole number", j);
}

// Whole numbers are accepted too: 2 gives 2.0. No range is applied here.
bool ReadDouble(const Json& j, double& out, FieldReader& r) {
    if (!j.is_number()) return r.Expected("a number", j);
    out = j.get<double>();
    return true;
}

bool ReadString(const Json& j, std::string& out, FieldReader& r) {
    if (!j.is_string()) return r.Expected("a string", j);
    out = j.get<std::string>();
    return true;
}

// A number is taken as it stands, which also works for an enumeration without registered names. A
// string needs the registered names, and a name that is not among them is refused with the list of
// those that are.
bool ReadEnum(const Json& j, int64_t& out, std::type_index type, FieldReader& r) {
    const EnumInfo* info = TypeRegistry::Global().FindEnum(type);
    if (j.is_number_integer()) {
        out = j.get<int64_t>();
        return true;
    }
    if (!j.is_string()) return r.Expected(info ? "a member name" : "a number", j);
    if (!info) return r.Fail("this enumeration has no registered names; give its number");
    const std::string name = j.get<std::string>();
    if (auto v = info->ValueOf(name)) {
        out = *v;
        return true;
    }
    std::string known;
    for (const auto& [member, value] : info->members)
        known += (known.empty() ? "" : ", ") + member;
    return r.Fail("'" + name + "' is not a member of " + info->name + " (" + known + ")");
}

// Reads exactly `count` numbers; `count` may be at most 4, the size of the local buffer. A
// `range`, when given, applies to each element on its own.
bool ReadFloats(const Json& j, float* out, size_t count, const FieldRange* range, FieldReader& r) {
    const std::string expected = "a list of " + std::to_string(count) + " numbers";
    if (!j.is_array()) return r.Expected(expected.c_str(), j);
    if (j.size() != count)
        return r.Fail("expected " + expected + ", got a list of " + std::to_string(j.size()));
    float values[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < count; ++i) {
        // Name the element, not the list: "field 'offset[1]': expected a number, got a string".
        FieldReader::Scope scope(r, std::to_string(i), "[" + std::to_string(i) + "]");
        if (!r.Float(j[i], values[i], range)) return false;
    }
    // Copied only once every element has been read, so [1, 2, "x"] leaves the caller's vector as
    // it was.
    std::copy(values, values + count, out);
    return true;
}

// Takes a quaternion in x, y, z, w order or an object with the single key "euler". The four-number
// form is scaled to length 1, so [0, 0, 0, 2] becomes the identity rotation.
bool ReadQuat(const Json& j, glm::quat& out, FieldReader& r) {
    if (j.is_object()) {
        // Checking for the key first matters: operator[] on a const Json must not be given a key
        // that is absent.
        if (j.size() != 1 || !j.contains("euler"))
            return r.Fail("expected [x, y, z, w] or {\"euler\": [x, y, z]}");
        glm::vec3 e;
        FieldReader::Scope scope(r, "euler", "");
        if (!ReadFloats(j["euler"], &e.x, 3, nullptr, r)) return false;
        out = Euler(e.x, e.y, e.z);
        return true;
    }
    float q[4];
    if (!ReadFloats(j, q, 4, nullptr, r)) return false;
    const glm::quat value(q[3], q[0], q[1], q[2]); // glm takes w first
    const float length = glm::length(value);
    // Written as a negated comparison so that a NaN length fails as well. The second test catches
    // overflow: components near 1e30 have squares beyond float's range, the length becomes
    // infinite, and the division below would give zeros.
    if (!(length > 1e-6f) || !std::isfinite(length)) return r.Fail("a rotation must not be zero");
    out = value / length;
    return true;
}

bool ReadColor(const Json& j, Color& out, FieldReader& r) {
    if (j.is_string()) {
        if (auto c = Color::FromHex(j.get<std::string>())) {
            out = *c;
            return true;
        }
        return r.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + j.get<std::string>() + "\"");
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        return r.Expected("a colour [r, g, b(, a)] or \"#RRGGBB\"", j);
    // Alpha starts at 1 and ReadFloats overwrites only as many entries as the list has: [1, 0, 0]
    // gives an opaque red, [1, 0, 0, 0.5] a half-transparent one.
    float c[4] = {0, 0, 0, 1};
    if (!ReadFloats(j, c, j.size(), nullptr, r)) return false;
    out = Color{c[0], c[1], c[2], c[3]};
    return true;
}

// Reads the keys in the order of the data and hands them to the curve together, so a bad key
// leaves the old curve in place.
bool ReadCurve(const Json& j, AnimationCurve& out, FieldReader& r) {
    if (!j.is_array()) return r.Expected("a list of keys [time, value(, inTangent, outTangent)]", j);
    std::vector<Keyframe> keys;
    for (size_t i = 0; i < j.size(); ++i) {
        FieldReader::Scope scope(r, std::to_string(i), "[" + std::to_string(i) + "]");
        const Json& k = j[i];
        if (!k.is_array() || (k.size() != 2 && k.size() != 4))
            return r.Expected("a key [time, value] or [time, value, inTangent, outTangent]", k);
        // A key of two numbers keeps the zeros as its tangents: [0.5, 1] becomes time 0.5, value
        // 1, inTangent 0, outTangent 0.
        float v[4] = {0, 0, 0, 0};
        if (!ReadFloats(k, v, k.size(), nullptr, r)) return false;
        keys.push_back(Keyframe{v[0], v[1], v[2], v[3]});
    }
    out = AnimationCurve(std::move(keys));
    return true;
}

// Accepts one layer name, a list of names whose layers are combined, or a whole number used
// directly as the bits. Names are looked up in the current engine's layers, so those must be
// loaded before any data that uses names is read.
bool ReadLayerMask(const Json& j, LayerMask& out, FieldReader& r) {
    if (j.is_number_integer()) {
        // The conversion keeps the low 32 bits, so -1 sets every one of them.
        out = LayerMask{static_cast<uint32_t>(j.get<int64_t>())};
        return true;
    }
    const Layers& layers = EngineContext::Current().layers();
    auto add = [&](const Json& name, LayerMask& mask) {
        if (!name.is_string()) return r.Expected("a layer name", name);
        const int layer = layers.NameToLayer(name.get<std::string>());
        if (layer < 0) return r.Fail("unknown layer '" + name.get<std::string>() + "'");
        mask = mask | LayerMask::Of(layer);
        return true;
    };
    // Collected apart from `out`, so an unknown name late in the list changes nothing. An empty
    // list is valid and stores the mask as it starts here.
    LayerMask mask;
    if (j.is_string()) {
        if (!add(j, mask)) return false;
    } else if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i) {
            FieldReader::Scope scope(r, std::to_string(i), "");
            if (!add(j[i], mask)) return false;
        }
    } else {
        return r.Expected("a list of layer names", j);
    }
    out = mask;
    return true;
}

// Stores just the name. The template is still fetched here, so that a missing or broken one is
// reported against the field that names it and not at a later use; null clears the reference.
bool ReadTemplateRef(const Json& j, TemplateRef& out, FieldReader& r) {
    if (j.is_null()) {
        out = {};
        return true;
    }
    if (!j.is_string()) return r.Expected("a template name", j);
    const std::string name = j.get<std::string>();
    auto source = EngineContext::Current().scenes().GetTemplate(name);
    if (!source) return r.Fail("template '" + name + "' does not load: " + source.error().message);
    out.name = name;
    return true;
}

// Walks the keys of the data, not the fields of the type: a field the data leaves out keeps the
// value it had. Fields are written one by one in place, so after a failure those read earlier have
// already changed.
bool ReadRecord(const Json& j, void* record, const TypeInfo& type, FieldReader& r) {
    if (!j.is_object()) return r.Expected(("a " + type.name + " record").c_str(), j);
    for (const auto& [key, value] : j.items()) {
        const TypeInfo* owner = nullptr;
        const FieldInfo* field = type.FindField(key, &owner);
        // Opened before the lookup result is tested, so the message about an unknown field is
        // reported from within that key's scope.
        FieldReader::Scope scope(r, key, "." + key);
        if (!field) return r.Fail("unknown field '" + key + "' of " + type.name);
        if (!field->read(record, value, r)) return false;
    }
    return true;
}

namespace {

// Defers a reference; `pick` finds the target on the object the path names.
bool ReadReference(const Json& j, FieldReader& r, std::string wanted,
                   std::function<Object*(GameObject&)> pick, std::function<void(Object*)> assign) {
    // Null needs no lookup, so it is assigned at once and leaves nothing pending.
    if (j.is_null()) {
        assign(nullptr);
        return true;
    }
    if (!j.is_string() || j.get<std::string>().empty())
        return r.Expected("a path to an object (\"Parent/Child\"), an id (\"#id\") or null", j);
    // The place is recorded now, because the scopes that describe it will have closed by the time
    // the path is resolved. `wanted` is the wording for what the path should lead to.
    r.Defer(PendingReference{
        j.get<std::string>(), r.Where(), std::move(wanted), std::move(pick), std::move(assign), {}});
    return true;
}

} // namespace

// Checks each call against the registered operations while reading, so a wrong component type,
// operation name or argument is refused at load and not when the event is invoked. Only the target
// object is left for later.
bool ReadDataEvent(const Json& j, DataEvent& out, FieldReader& r) {
    if (!j.is_array()) return r.Expected("a list of calls", j);
    // Sized once, up front: the deferred callbacks below keep pointers to these slots, and growing
    // the list later could move them. The old calls are gone from here on, even if reading fails.
    out.calls().assign(j.size(), DataEvent::Call{});
    for (size_t i = 0; i < j.size(); ++i) {
        FieldReader::Scope scope(r, std::to_string(i), "[" + std::to_string(i) + "]");
        const Json& call = j[i];
        if (!call.is_object()) return r.Expected("a call {target, component, operation, arg}", call);
        // Extra keys are refused, so a misspelt "args" is an error and not a call that silently
        // runs with a default argument.
        for (const auto& [key, value] : call.items())
            if (key != "target" && key != "component" && key != "operation" && key != "arg")
                return r.Fail("unknown key '" + key + "' (a call has target, component, operation, arg)");
        if (!call.contains("target") || !call["target"].is_string())
            return r.Fail("a call needs a \"target\" path");
        if (!call.contains("component") || !call["component"].is_string())
            return r.Fail("a call needs a \"component\" type name");
        if (!call.contains("operation") || !call["operation"].is_string())
            return r.Fail("a call needs an \"operation\" name");
        const std::string componentName = call["component"].get<std::string>();
        const TypeInfo* type = TypeRegistry::Global().Find(componentName);
        if (!type || !type->isComponent) return r.Fail("unknown component type '" + componentName + "'");
        const std::string operation = call["operation"].get<std::string>();
        const OperationInfo* op = type->FindOperation(operation);
        if (!op) return r.Fail("component '" + componentName + "' has no operation '" + operation + "'");

        DataEvent::Call& slot = out.calls()[i];
        slot.operation = operation;
        if (call.contains("arg")) {
            FieldReader::Scope argScope(r, "arg", "");
            const Json& arg = call["arg"];
            // The operation's declared kind decides how the argument is read, not the form of the
            // JSON: for a Float operation, 2 is stored as the float 2.
            switch (op->arg) {
            case ArgKind::None: return r.Fail("operation '" + operation + "' takes no argument");
            case ArgKind::Int: {
                int64_t v = 0;
                // OperationArg receives an int, so the limits are int's own, which makes the cast
                // below lossless.
                if (!ReadInteger(arg, v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), r))
                    return false;
                slot.arg = static_cast<int>(v);
                break;
            }
            case ArgKind::Float: {
                float v = 0;
                if (!r.Float(arg, v)) return false;
                slot.arg = v;
                break;
            }
            case ArgKind::String: {
                std::string v;
                if (!ReadString(arg, v, r)) return false;
                slot.arg = v;
                break;
            }
            case ArgKind::Bool: {
                bool v = false;
                if (!ReadBool(arg, v, r)) return false;
                slot.arg = v;
                break;
            }
            }
        } else {
            // An operation that takes an argument gets its type's zero when data gives none.
            switch (op->arg) {
            // The literals choose the stored type as well as the value: 0.0f is a float and 0 an
            // int, matching what the operation declares.
            case ArgKind::None: break;
            case ArgKind::Int: slot.arg = 0; break;
            case ArgKind::Float: slot.arg = 0.0f; break;
            case ArgKind::String: slot.arg = std::string(); break;
            case ArgKind::Bool: slot.arg = false; break;
            }
        }
        FieldReader::Scope targetScope(r, "target", "");
        DataEvent::Call* target = &slot;
        r.Defer(PendingReference{
            call["target"].get<std::string>(),
            r.Where(),
            "component '" + componentName + "'",
            [type](GameObject& o) -> Object* {
                // Takes the first component of the named type or of one derived from it; when an
                // object has several, the later ones cannot be reached by this path. Null means
                // the object has none.
                for (const auto& c : o.components())
                    if (c->typeInfo() && c->typeInfo()->IsA(*type)) return c.get();
                return nullptr;
            },
            [target](Object* found) { target->target = Ref<Component>(static_cast<Component*>(found)); },
            {}});
    }
    return true;
}

namespace {

// Words for the message when a reference does not resolve. A component type that is not registered
// falls back to the plain word "component".
std::string RefWanted(const FieldType& type) {
    switch (type.refTarget) {
    case FieldType::RefTarget::Object: return "object";
    case FieldType::RefTarget::Transform: return "transform";
    case FieldType::RefTarget::Component: break;
    }
    const TypeInfo* info = TypeRegistry::Global().Find(type.type);
    return "component '" + (info ? info->name : std::string("component")) + "'";
}

// A scratch list or map, freed unless it was moved into the field.
struct Scratch {
    const FieldType& type;
    void* container;
    // Runs on early returns too, so a container abandoned at a bad element is released.
    ~Scratch() { type.destroy(container); }
};

// Fills a new list of the final length and then moves it into the field, so the data replaces the
// old elements and does not add to them. The range is meant for the elements: with 0 to 1, the
// list [0.2, 3] fails at element 1.
bool ReadList(const Json& j, void* out, const FieldType& type, const FieldRange* range, FieldReader& r) {
    if (!j.is_array()) return r.Expected("a list", j);
    Scratch list{type, type.create(j.size())};
    for (size_t i = 0; i < j.size(); ++i) {
        FieldReader::Scope scope(r, std::to_string(i), "[" + std::to_string(i) + "]");
        if (!ReadField(j[i], type.at(list.container, i), *type.element, range, r)) return false;
    }
    // References inside point at the elements; the list is moved, not copied, so they stay valid.
    type.moveInto(list.container, out);
    return true;
}

// Works as ReadList does, with the JSON keys as map keys. It starts empty because `slot` provides
// the place for each key as it comes up.
bool ReadMap(const Json& j, void* out, const FieldType& type, const FieldRange* range, FieldReader& r) {
    if (!j.is_object()) return r.Expected("an object", j);
    Scratch map{type, type.create(0)};
    for (const auto& [key, value] : j.items()) {
        FieldReader::Scope scope(r, key, "." + key);
        if (!ReadField(value, type.slot(map.container, key), *type.element, range, r)) return false;
    }
    type.moveInto(map.container, out);
    return true;
}

// Null clears the field. A name loads the asset at once, or takes it from the cache, and a failure
// inside the asset's file is passed on as this field's error.
bool ReadAsset(const Json& j, void* out, const FieldType& type, FieldReader& r) {
    if (j.is_null()) {
        type.clear(out);
        return true;
    }
    std::string name;
    if (!ReadString(j, name, r)) return false;
    auto asset = LoadAssetOfType(type.type, name);
    if (!asset) return r.Fail(asset.error().message);
    type.setAsset(out, std::move(name), std::move(asset).value());
    return true;
}

} // namespace

// `out` must point to an object of exactly the type that `type` describes, since the casts below
// check nothing. Kinds that take no range, such as Bool, Enum or Quat, ignore it.
bool ReadField(const Json& j, void* out, const FieldType& type, const FieldRange* range, FieldReader& r) {
    switch (type.kind) {
    case FieldKind::Bool: return ReadBool(j, *static_cast<bool*>(out), r);
    case FieldKind::Integer: {
        int64_t v = 0;
        if (!ReadInteger(j, v, type.min, type.max, r)) return false;
        // Two limits apply in turn, the integer type's own and then the one declared for the
        // field. With an 8-bit field declared 0 to 10, 128 fails the first and 50 the second.
        if (range && !r.InRange(static_cast<double>(v), *range, NumberText(static_cast<double>(v))))
            return false;
        // The field may be narrower than 64 bits; the value is known to fit because ReadInteger
        // was given type.min and type.max.
        type.setInteger(out, v);
        return true;
    }
    case FieldKind::Enum: {
        int64_t v = 0;
        if (!ReadEnum(j, v, type.type, r)) return false;
        type.setInteger(out, v);
        return true;
    }
    case FieldKind::Float: return r.Float(j, *static_cast<float*>(out), range);
    case FieldKind::Double: return r.Double(j, *static_cast<double*>(out), range);
    case FieldKind::String: return ReadString(j, *static_cast<std::string*>(out), r);
    // The vector kinds pass the address of x and rely on glm keeping the components next to each
    // other in memory.
    case FieldKind::Vec2: return ReadFloats(j, &static_cast<glm::vec2*>(out)->x, 2, range, r);
    case FieldKind::Vec3: return ReadFloats(j, &static_cast<glm::vec3*>(out)->x, 3, range, r);
    case FieldKind::Vec4: return ReadFloats(j, &static_cast<glm::vec4*>(out)->x, 4, range, r);
    case FieldKind::Quat: return ReadQuat(j, *static_cast<glm::quat*>(out), r);
    case FieldKind::Color: return ReadColor(j, *static_cast<Color*>(out), r);
    case FieldKind::Curve: return ReadCurve(j, *static_cast<AnimationCurve*>(out), r);
    case FieldKind::LayerMask: return ReadLayerMask(j, *static_cast<LayerMask*>(out), r);
    case FieldKind::DataEvent: return ReadDataEvent(j, *static_cast<DataEvent*>(out), r);
    case FieldKind::TemplateRef: return ReadTemplateRef(j, *static_cast<TemplateRef*>(out), r);
    case FieldKind::List: return ReadList(j, out, type, range, r);
    case FieldKind::Map: return ReadMap(j, out, type, range, r);
    case FieldKind::NamedInData:
        if (j.is_null()) {
            type.clear(out);
            return true;
        }
        // Only the text is stored; whether the name stands for anything is not checked here.
        return ReadString(j, *type.name(out), r);
    case FieldKind::AssetRef: return ReadAsset(j, out, type, r);
    case FieldKind::Ref: {
        // The callback runs after this function has returned, so it takes a copy of the setter and
        // the raw address of the field.
        auto setRef = type.setRef;
        return ReadReference(j, r, RefWanted(type), type.pick,
                             [setRef, out](Object* target) { setRef(out, target); });
    }
    case FieldKind::Record:
        if (const TypeInfo* record = TypeRegistry::Global().Find(type.type))
            return ReadRecord(j, out, *record, r);
        // A record type missing from the registry ends in the same message as an unsupported kind.
        break;
    case FieldKind::Unsupported: break;
    }
    return r.Fail("this field's type cannot be read from data");
}

// Connects a field's description to ReadField: `member` turns the object's address into the
// field's, and an absent range becomes a null pointer. ReadRecord calls this for each key, which
// is how records within records are read.
bool FieldInfo::read(void* object, const Json& value, FieldReader& reader) const {
    return ReadField(value, member(object), *type, range ? &*range : nullptr, reader);
}

} // namespace kt
