// Data assets: shared, read-only records kept in content/FOLDER/NAME.json (a trick set, an animation
// override set), loaded once and shared by every field that names them.
//
// A type becomes an asset type by registering as a record (KT_RECORD) and naming its folder:
//     KT_ASSET_FOLDER(TrickSet, "tricks")
// A field of type `AssetRef<TrickSet>` is then written in data as the asset's name ("default").
#pragma once

#include "engine/core/Macros.h"
#include "engine/core/Result.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>

namespace kt {

template <class T> class AssetRef {
public:
    AssetRef() = default;
    AssetRef(std::string name, std::shared_ptr<const T> asset)
        : name_(std::move(name)), asset_(std::move(asset)) {}

    const std::string& name() const { return name_; }
    const T* get() const { return asset_.get(); }
    const T* operator->() const { return asset_.get(); }
    explicit operator bool() const { return asset_ != nullptr; }

private:
    std::string name_;
    std::shared_ptr<const T> asset_;
};

struct AssetFolderRegistrar {
    AssetFolderRegistrar(std::type_index type, const char* folder,
                         std::function<std::shared_ptr<void>()> make);
};

// The asset `name` of a registered asset type, from the current engine's content folder; loaded once
// per file and kept for the life of the process.
Result<std::shared_ptr<const void>> LoadAssetOfType(std::type_index type, const std::string& name);

template <class T> Result<std::shared_ptr<const T>> LoadAsset(const std::string& name) {
    auto loaded = LoadAssetOfType(std::type_index(typeid(T)), name);
    if (!loaded) return loaded.error();
    return std::static_pointer_cast<const T>(std::move(loaded).value());
}

} // namespace kt

#define KT_ASSET_FOLDER(Type, Folder)                                                                        \
    static const ::kt::AssetFolderRegistrar KT_CONCAT(kt_asset_folder_, __LINE__)(                           \
        std::type_index(typeid(Type)), Folder,                                                               \
        [] { return std::static_pointer_cast<void>(std::make_shared<Type>()); });
