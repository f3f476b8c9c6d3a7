// Draws a mesh with a material at its object's transform.
//
// Code sets `mesh` and `material` (generated parks, the rider's parts); a renderer without either
// draws nothing. `castShadows` puts it into the sun's shadow map.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace kt {

class MeshRenderer : public Component {
public:
    MeshPtr mesh;
    MaterialPtr material;
    bool castShadows = true;
    bool receiveShadows = true;
};

} // namespace kt
