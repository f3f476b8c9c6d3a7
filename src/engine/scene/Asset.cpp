/*
 * Loads data assets from JSON and keeps one shared copy of each. Registrars fill the table of
 * asset types; LoadAssetOfType takes folder and factory from it, the field list from TypeRegistry,
 * and stores the finished record in a cache that lives as long as the process.
 */
#include "engine/scene/Asset.h"

#include "engine/core/EngineContext.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/JsonSource.h"
#include "engine/scene/SceneManager.h"

#include <map>

namespace kt {

namespace {
struct AssetType {
    std::string folder;
    std::function<std::shared_ptr<void>()> make;
};

std::map<std::type_index, AssetType>& Types() {
    // Built on first call, so registrars that run during static initialization find it ready,
    // whatever the order of the source files.
    static std::map<std::type_index, AssetType> types;
    return types;
}

// Loaded assets by file path and type.
std::map<std::pair<std::string, std::type_index>, std::shared_ptr<const void>>& Cache() {
    static std::map<std::pair<std::string, std::type_index>, std::shared_ptr<const void>> cache;
    return cache;
}
} // namespace

AssetFolderRegistrar::AssetFolderRegistrar(std::type_index type, const char* folder,
                                           std::function<std::shared_ptr<void>()> make) {
    Types()[type] = AssetType{folder, std::move(make)};
}

Result<std::shared_ptr<const void>> LoadAssetOfType(std::type_index type, const std::string& name) {
    const auto kind = Types().find(type);
    const TypeInfo* record = TypeRegistry::Global().Find(type);
    // Both registrations are needed: the folder entry says where to look, the record how to read
    // the fields.
    if (kind == Types().end() || !record)
        return LoadError{"'" + name + "': this field's type is not an asset type"};
    EngineContext& engine = EngineContext::Current();
    const std::string relative = kind->second.folder + "/" + name + ".json";
    const std::string path = engine.ContentPath(relative);
    // The key holds the full path, so the same name under another content folder is a separate
    // asset.
    if (auto it = Cache().find({path, type}); it != Cache().end()) return it->second;

    auto source = JsonSource::Load(path, engine.ContentDisplayPath(relative));
    if (!source) return source.error();
    std::shared_ptr<void> asset = kind->second.make();
    FieldReader reader(source.value());
    reader.SetSubject("field ''");
    if (!ReadRecord(source.value().root(), asset.get(), *record, reader))
        return LoadError{reader.error().value_or(path + ": does not load")};
    if (!reader.pending().empty())
        return LoadError{reader.pending().front().where + ": an asset cannot refer to scene objects"};
    std::shared_ptr<const void> shared = std::move(asset);
    // Reached only on success: a failed load is not remembered, and the next request reads the
    // file again.
    Cache()[{path, type}] = shared;
    return shared;
}

} // namespace kt
