/*
 * Turns material files into shared Material objects. LoadMaterial() fetches the file and
 * SharedMaterial() builds its Material on first use, then returns that same one.
 */
#include "engine/render/MaterialLibrary.h"

#include "engine/scene/Asset.h"
#include "engine/scene/Reflect.h"

namespace kt {

KT_ENUM(MaterialShader, {"Lit", 0}, {"Unlit", 1}, {"Transparent", 2}, {"Additive", 3})

KT_RECORD(MaterialFile) {
    t.Field("shader", &MaterialFile::shader);
    t.Field("floats", &MaterialFile::floats);
    t.Field("colors", &MaterialFile::colors);
    t.Field("renderQueue", &MaterialFile::renderQueue);
}

KT_ASSET_FOLDER(MaterialFile, "materials")

const char* ShaderName(MaterialShader shader) {
    switch (shader) {
    case MaterialShader::Lit: return "Lit";
    case MaterialShader::Unlit: return "Unlit";
    case MaterialShader::Transparent: return "Transparent";
    case MaterialShader::Additive: return "Additive";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "Lit";
}

MaterialPtr SharedMaterial(const MaterialFile& file) {
    // Files are loaded once and kept for the process, so their address names them.
    static std::map<const MaterialFile*, MaterialPtr> made;
    // A new key starts as a null pointer, which marks the material as not yet built. Later edits
    // to the file object are not picked up, and a temporary must not be passed, since its address
    // could be reused.
    MaterialPtr& material = made[&file];
    if (!material) {
        material = std::make_shared<Material>(ShaderName(file.shader));
        for (const auto& [name, value] : file.floats)
            material->SetFloat(name, value);
        for (const auto& [name, value] : file.colors)
            material->SetColor(name, value);
        material->renderQueue = file.renderQueue;
    }
    return material;
}

Result<MaterialPtr> LoadMaterial(const std::string& name) {
    auto file = LoadAsset<MaterialFile>(name);
    // The loader's error is passed on unchanged.
    if (!file) return file.error();
    return SharedMaterial(*file.value());
}

} // namespace kt
