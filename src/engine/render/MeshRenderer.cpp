/*
 * Keeps enabled mesh renderers listed in the current engine's registry, and binds their data
 * fields.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/scene/Reflect.h"

namespace kt {

void MeshRenderer::OnEnable() { RenderRegistry::Add(RenderRegistry::Current().meshRenderers, this); }
void MeshRenderer::OnDisable() { RenderRegistry::Remove(RenderRegistry::Current().meshRenderers, this); }

void MeshRenderer::OnValidate() {
    // With no file named, a material set from code stays in place.
    if (materialFile) material = SharedMaterial(*materialFile.get());
}

KT_COMPONENT(MeshRenderer) {
    t.Field("castShadows", &MeshRenderer::castShadows);
    t.Field("receiveShadows", &MeshRenderer::receiveShadows);
    t.Field("material", &MeshRenderer::materialFile);
}

} // namespace kt
