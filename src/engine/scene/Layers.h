// Named layers (up to 32) and masks of them.
//
// The project has one list of layer names, content/layers.json ({"layers": ["Default", ...]}): a
// layer's number is its position in the list. Objects carry a layer number; queries and scene fields
// take masks, written in data as lists of names.
#pragma once

#include "engine/core/Result.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kt {

class JsonSource;

class Layers {
public:
    static constexpr int kCount = 32;

    Layers(); // just "Default" at 0
    static Result<Layers> Load(const std::string& path);
    static Result<Layers> Parse(const JsonSource& source);
    // The file's layers, or the default list with a logged error when the file is missing or bad.
    static Layers LoadOrDefault(const std::string& path);

    int NameToLayer(std::string_view name) const; // -1 when unknown
    const std::string& LayerToName(int layer) const;

private:
    std::array<std::string, kCount> names_;
};

struct LayerMask {
    uint32_t value = 0;

    bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
    static LayerMask Everything() { return {0xFFFFFFFFu}; }
    static LayerMask Of(int layer) { return {layer >= 0 && layer < 32 ? 1u << layer : 0u}; }
    // From names of the current engine's layers; unknown names are left out.
    static LayerMask GetMask(std::initializer_list<std::string_view> names);
    static int NameToLayer(std::string_view name);

    friend bool operator==(LayerMask a, LayerMask b) = default;
    LayerMask operator|(LayerMask other) const { return {value | other.value}; }
};

} // namespace kt
