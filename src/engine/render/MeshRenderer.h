// Draws a mesh with a material at its object's transform.
//
// Code sets `mesh` and `material` (generated parks, the rider's parts); a renderer without either
// draws nothing. `castShadows` puts it into the sun's shadow map. Data may name a material file
// instead ("material": "Concrete", content/materials/Concrete.json), which sets `material` to that
// file's shared material when the fields are read; code that changes a shared material clones it first.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderRegistry.h"
#include "engine/scene/Asset.h"

namespace kt {

class MeshRenderer : public Component {
public:
    MeshPtr mesh;
    MaterialPtr material;
    bool castShadows = true;
    bool receiveShadows = true;
    AssetRef<MaterialFile> materialFile; // the data field "material"

    void OnEnable() override;
    void OnDisable() override;
    void OnValidate() override;

    RenderSequence renderSequence;
};

} // namespace kt
