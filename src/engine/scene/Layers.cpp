#include "engine/scene/Layers.h"

#include "engine/core/EngineContext.h"
#include "engine/scene/JsonSource.h"
#include "engine/services/Log.h"

namespace kt {

Layers::Layers() { names_[0] = "Default"; }

Result<Layers> Layers::Load(const std::string& path) {
    auto source = JsonSource::Load(path);
    if (!source) return source.error();
    const JsonSource& src = source.value();
    const Json& root = src.root();
    if (!root.is_object() || !root.contains("layers") || !root["layers"].is_array())
        return LoadError{src.Where("") + ": expected {\"layers\": [names]}"};
    const Json& list = root["layers"];
    if (list.size() > kCount)
        return LoadError{src.Where("/layers") + ": at most 32 layers, got " + std::to_string(list.size())};
    Layers layers;
    layers.names_[0].clear();
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string pointer = "/layers/" + std::to_string(i);
        if (!list[i].is_string())
            return LoadError{src.Where(pointer) + ": layer " + std::to_string(i) + ": expected a name, got " +
                             JsonTypeName(list[i])};
        const std::string name = list[i].get<std::string>();
        if (!name.empty() && layers.NameToLayer(name) >= 0)
            return LoadError{src.Where(pointer) + ": layer '" + name + "' is listed twice"};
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
    if (name.empty()) return -1;
    for (int i = 0; i < kCount; ++i)
        if (names_[i] == name) return i;
    return -1;
}

const std::string& Layers::LayerToName(int layer) const {
    static const std::string none;
    return layer >= 0 && layer < kCount ? names_[layer] : none;
}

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
