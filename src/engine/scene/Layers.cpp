/*
 * Turns a JSON list of names into a fixed table of 32 slots and looks up names and numbers in it.
 * Load parses the text and hands it to Parse, which fills the table or returns the problem its
 * FieldReader holds; LoadOrDefault logs that problem and falls back to the constructor's table.
 * Masks are built from the table held by the current engine context.
 */
#include "engine/scene/Layers.h"

#include "engine/core/EngineContext.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/JsonSource.h"
#include "engine/services/Log.h"

#include <nlohmann/json.hpp>

namespace kt {

Layers::Layers() { names_[0] = "Default"; }

Result<Layers> Layers::Load(const std::string& path) {
    auto source = JsonSource::Load(path);
    if (!source) return source.error();
    return Parse(source.value());
}

Result<Layers> Layers::Parse(const JsonSource& source) {
    FieldReader r(source);
    const Json& root = source.root();
    if (!r.Object(root, {"layers"})) return r.Error();
    const Json* list = r.Required(root, "layers");
    if (!list) return r.Error();
    FieldReader::Scope inList(r, "layers", "");
    FieldReader::Subject subject(r, "field 'layers'");
    if (!r.List(*list)) return r.Error();
    if (list->size() > kCount) {
        r.Fail("at most 32 layers, got " + std::to_string(list->size()));
        return r.Error();
    }
    Layers layers;
    // The constructor has put "Default" at 0. Left there, a list that starts with "Default" would
    // fail at i = 0 as listed twice.
    layers.names_[0].clear();
    for (size_t i = 0; i < list->size(); ++i) {
        FieldReader::Scope at(r, std::to_string(i), "");
        FieldReader::Subject layer(r, "layer " + std::to_string(i));
        std::string name;
        // An empty name leaves a number unnamed.
        if (!r.String((*list)[i], name)) return r.Error();
        if (!name.empty() && layers.NameToLayer(name) >= 0) {
            r.Fail("'" + name + "' is listed twice");
            return r.Error();
        }
        layers.names_[i] = name;
    }
    return layers;
}

Layers Layers::LoadOrDefault(const std::string& path) {
    auto layers = Load(path);
    if (layers) return std::move(layers).value();
    Log::Error(layers.error().message);
    return Layers{};
}

int Layers::NameToLayer(std::string_view name) const {
    // Unnamed slots hold empty strings, so the search would otherwise return the first of them.
    if (name.empty()) return -1;
    for (int i = 0; i < kCount; ++i)
        if (names_[i] == name) return i;
    return -1;
}

const std::string& Layers::LayerToName(int layer) const {
    static const std::string none;
    return layer >= 0 && layer < kCount ? names_[layer] : none;
}

// Of(-1) is 0, so an unknown name adds no bit. Names at layers 0 and 3 give 1 | 8 = 9.
LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    LayerMask mask;
    for (std::string_view name : names)
        mask = mask | Of(NameToLayer(name));
    return mask;
}

int LayerMask::NameToLayer(std::string_view name) {
    return EngineContext::Current().layers().NameToLayer(name);
}

} // namespace kt
