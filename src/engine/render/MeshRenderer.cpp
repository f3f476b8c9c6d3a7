#include "engine/render/MeshRenderer.h"

#include "engine/scene/Reflect.h"

namespace kt {

KT_COMPONENT(MeshRenderer) {
    t.Field("castShadows", &MeshRenderer::castShadows);
    t.Field("receiveShadows", &MeshRenderer::receiveShadows);
}

} // namespace kt
