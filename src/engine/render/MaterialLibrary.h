// Materials kept as data: content/materials/NAME.json, loaded by name and shared.
//
//     {"shader": "Lit", "floats": {"_Glossiness": 0.2}, "colors": {"_Color": "#8A8A86"}, "renderQueue": 0}
//
// "shader" is one of the back end's shaders (Lit, Unlit, Transparent, Additive; see Material.h), the
// other keys are optional. A malformed file is an error naming the file, its line and the entry (an
// unknown shader, a value of the wrong type, an unknown key), never a crash. Each file is read once
// per process; every user of a name gets the same Material, so one that changes it clones it first.
#pragma once

#include "engine/core/Result.h"
#include "engine/math/Color.h"
#include "engine/render/Material.h"

#include <map>
#include <string>

namespace kt {

enum class MaterialShader { Lit, Unlit, Transparent, Additive };

// A material file as read; `SharedMaterial` turns it into the Material renderers draw with.
struct MaterialFile {
    MaterialShader shader = MaterialShader::Lit;
    std::map<std::string, float> floats;
    std::map<std::string, Color> colors;
    int renderQueue = 0;
};

const char* ShaderName(MaterialShader shader);

// The material of content/materials/`name`.json (of the current engine's content folder).
Result<MaterialPtr> LoadMaterial(const std::string& name);
// The one Material made from this file.
MaterialPtr SharedMaterial(const MaterialFile& file);

} // namespace kt
