/*
 * Turns the physics JSON into gravity and two bit matrices of layer pairs that ignore each other.
 * LoadOrDefault tests for the file, loads it and passes it to Parse, which walks the root's keys
 * and fills a local object through ReadField and ReadMatrix. The first problem ends the parse with
 * an error, so a half-filled object is not handed out.
 */
#include "engine/physics/PhysicsSettings.h"

#include "engine/scene/FieldCodec.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/JsonSource.h"
#include "engine/scene/Layers.h"
#include "engine/services/Log.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace kt {

// Both rows are written because Meet reads row a alone. Ignoring layers 3 and 5 sets bit 5 of row
// 3 and bit 3 of row 5. A layer outside 0..31 is dropped silently, and Meet reports such layers as
// meeting.
void PhysicsSettings::Set(Matrix& ignore, int a, int b, bool meet) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
    if (meet) {
        ignore[a] &= ~(1u << b);
        ignore[b] &= ~(1u << a);
    } else {
        ignore[a] |= 1u << b;
        ignore[b] |= 1u << a;
    }
}

namespace {

// Gravity, per axis: beyond a hundred times the Earth's, nothing in a park would stay on the ground.
const FieldRange kGravity{-1000.0, 1000.0, "m/s^2"};

// Reads a list of layer-name pairs into `set(a, b)`.
template <class Set> bool ReadMatrix(FieldReader& r, const Json& list, const Layers& layers, Set set) {
    if (!r.List(list)) return false;
    for (size_t i = 0; i < list.size(); ++i) {
        FieldReader::Scope at(r, std::to_string(i), "[" + std::to_string(i) + "]");
        const Json& pair = list[i];
        if (!pair.is_array() || pair.size() != 2) return r.Expected("two layer names", pair);
        int found[2];
        for (size_t side = 0; side < 2; ++side) {
            FieldReader::Scope sideAt(r, std::to_string(side), "");
            std::string name;
            if (!r.String(pair[side], name)) return false;
            found[side] = layers.NameToLayer(name);
            if (found[side] < 0) return r.Fail("unknown layer '" + name + "'");
        }
        set(found[0], found[1]);
    }
    return true;
}

} // namespace

Result<PhysicsSettings> PhysicsSettings::Parse(const JsonSource& src, const Layers& layers) {
    FieldReader r(src);
    const Json& root = src.root();
    // The last else in the loop below stands for "ignoreCollisions", so a key added to this list
    // needs its own branch.
    if (!r.Object(root, {"gravity", "ignoreTriggers", "ignoreCollisions"})) return r.Error();
    PhysicsSettings settings;
    for (const auto& [key, value] : root.items()) {
        FieldReader::Scope at(r, key, "");
        FieldReader::Subject field(r, "field '" + key + "'");
        bool ok = true;
        if (key == "gravity")
            ok = ReadField(value, &settings.gravity, FieldTypeOf<glm::vec3>(), &kGravity, r);
        else if (key == "ignoreTriggers")
            ok = ReadMatrix(r, value, layers, [&](int a, int b) { settings.SetTriggersMeet(a, b, false); });
        else
            ok = ReadMatrix(r, value, layers, [&](int a, int b) { settings.SetCollisionsMeet(a, b, false); });
        if (!ok) return r.Error();
    }
    return settings;
}

PhysicsSettings PhysicsSettings::LoadOrDefault(const std::string& path, const std::string& displayName,
                                               const Layers& layers) {
    std::error_code ec;
    // With an error code exists does not throw: a path that cannot be examined counts as missing.
    if (!std::filesystem::exists(path, ec)) return PhysicsSettings{};
    auto source = JsonSource::Load(path, displayName);
    if (!source) {
        Log::Error(source.error().message, " (physics runs on its defaults)");
        return PhysicsSettings{};
    }
    auto settings = Parse(source.value(), layers);
    if (!settings) {
        Log::Error(settings.error().message, " (physics runs on its defaults)");
        return PhysicsSettings{};
    }
    return std::move(settings).value();
}

} // namespace kt
