#include "engine/physics/PhysicsSettings.h"

#include "engine/scene/JsonSource.h"
#include "engine/scene/Layers.h"
#include "engine/services/Log.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>

namespace kt {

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

// Reads a list of layer-name pairs into `set(a, b)`; returns the first problem, or "".
template <class Set>
std::string ReadMatrix(const JsonSource& src, const std::string& key, const Layers& layers, Set set) {
    const Json& list = src.root()[key];
    const std::string listPointer = "/" + key;
    if (!list.is_array())
        return src.Where(listPointer) + ": " + key + ": expected a list of layer pairs, got " +
               JsonTypeName(list);
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string pointer = listPointer + "/" + std::to_string(i);
        const std::string entry = key + "[" + std::to_string(i) + "]";
        const Json& pair = list[i];
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
            return src.Where(pointer) + ": " + entry + ": expected two layer names, got " + pair.dump();
        int found[2];
        for (int side = 0; side < 2; ++side) {
            const std::string name = pair[side].get<std::string>();
            found[side] = layers.NameToLayer(name);
            if (found[side] < 0) return src.Where(pointer) + ": " + entry + ": unknown layer '" + name + "'";
        }
        set(found[0], found[1]);
    }
    return {};
}

} // namespace

Result<PhysicsSettings> PhysicsSettings::Parse(const JsonSource& src, const Layers& layers) {
    const Json& root = src.root();
    if (!root.is_object())
        return LoadError{src.Where("") + ": expected an object, got " + JsonTypeName(root)};
    PhysicsSettings settings;
    for (const auto& [key, value] : root.items()) {
        const std::string pointer = "/" + JsonPointerEscape(key);
        if (key == "gravity") {
            bool ok = value.is_array() && value.size() == 3;
            for (size_t i = 0; ok && i < 3; ++i)
                ok = value[i].is_number() && std::isfinite(value[i].get<double>());
            if (!ok)
                return LoadError{src.Where(pointer) + ": gravity: expected [x, y, z], got " + value.dump()};
            settings.gravity = {value[0].get<float>(), value[1].get<float>(), value[2].get<float>()};
        } else if (key == "ignoreTriggers") {
            std::string problem =
                ReadMatrix(src, key, layers, [&](int a, int b) { settings.SetTriggersMeet(a, b, false); });
            if (!problem.empty()) return LoadError{problem};
        } else if (key == "ignoreCollisions") {
            std::string problem =
                ReadMatrix(src, key, layers, [&](int a, int b) { settings.SetCollisionsMeet(a, b, false); });
            if (!problem.empty()) return LoadError{problem};
        } else {
            return LoadError{src.Where(pointer) + ": unknown setting '" + key +
                             "' (known: gravity, ignoreTriggers, ignoreCollisions)"};
        }
    }
    return settings;
}

PhysicsSettings PhysicsSettings::LoadOrDefault(const std::string& path, const std::string& displayName,
                                               const Layers& layers) {
    std::error_code ec;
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
