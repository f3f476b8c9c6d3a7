// The Park's drawn parts, kept apart from Park.cpp, which makes the colliders.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "game/park/Park.h"
#include "game/park/ParkGenerator.h"
#include "game/park/ParkLod.h"
#include "game/park/ParkRender.h"

namespace kt {

// Null until MakeRenderObjects has set render_, and whenever that reference no longer resolves, so
// callers must check.
Transform* Park::renderRoot() const {
    GameObject* render = render_.Get();
    return render ? &render->transform() : nullptr;
}

void Park::MakeRenderObjects(const ParkDescription& park) {
    // The far level is the same description cut coarser; it validated above, so it builds.
    Result<ParkGeometry> coarse = ParkGenerator::Build(park, ParkDetail::Coarse());
    // A failed coarse build does not stop the drawing: an empty geometry stands in for the far
    // level.
    const ParkRenderModel model =
        ParkRender::Build(park, geometry_, coarse ? coarse.value() : ParkGeometry{});
    // One material per shade, shared by the parts of that shade. The enum's value is the index, so
    // shades must run from 0 to kParkShadeCount - 1.
    MaterialPtr materials[kParkShadeCount];
    for (int i = 0; i < kParkShadeCount; ++i)
        materials[i] = MakeParkMaterial(static_cast<ParkShade>(i));

    GameObject* root = GameObject::Create("Render");
    root->transform().SetParent(&transform(), false);
    children_.emplace_back(root);
    render_ = Ref<GameObject>(root);
    ParkLod* lod = nullptr;
    for (const ParkRenderPart& part : model.parts) {
        GameObject* object = GameObject::Create(part.name);
        object->transform().SetParent(&root->transform(), false);
        auto* renderer = object->AddComponent<MeshRenderer>();
        // Each part needs at least one level, since front() is taken unchecked.
        renderer->mesh = part.levels.front().mesh;
        renderer->material = materials[static_cast<int>(part.shade)];
        renderer->castShadows = part.castShadows;
        if (part.levels.size() > 1) {
            // Made at the first part with several levels and shared by later ones; without such
            // parts the root gets no ParkLod.
            if (!lod) lod = root->AddComponent<ParkLod>();
            lod->Add(renderer, part.levels);
        }
    }
}

} // namespace kt
