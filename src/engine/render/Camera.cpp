#include "engine/render/Camera.h"

#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/scene/Reflect.h"

namespace kt {

Camera* Camera::main() {
    if (Camera* camera = RegisteredMain(RenderRegistry::Current())) return camera;
    // While a scene is being awakened a camera may be enabled but not yet registered (its OnEnable
    // comes later in the file): look at the objects themselves.
    for (const auto& object : EngineContext::Current().world().objects()) {
        if (!object->activeInHierarchy() || !object->CompareTag("MainCamera") || object->isDestroyPending())
            continue;
        if (Camera* camera = object->GetComponent<Camera>(); camera && camera->enabled()) return camera;
    }
    return nullptr;
}

Camera* Camera::RegisteredMain(const RenderRegistry& registry) {
    for (Camera* camera : registry.cameras) {
        const GameObject& object = camera->gameObject();
        if (object.CompareTag("MainCamera") && !object.isDestroyPending()) return camera;
    }
    return nullptr;
}

void Camera::OnEnable() { RenderRegistry::Add(RenderRegistry::Current().cameras, this); }
void Camera::OnDisable() { RenderRegistry::Remove(RenderRegistry::Current().cameras, this); }

KT_ENUM(Camera::ClearFlags, {"Skybox", 0}, {"SolidColor", 1})

KT_COMPONENT(Camera) {
    t.Field("fieldOfView", &Camera::fieldOfView);
    t.Field("nearClipPlane", &Camera::nearClipPlane);
    t.Field("farClipPlane", &Camera::farClipPlane);
    t.Field("rect", &Camera::rect);
    t.Field("depth", &Camera::depth);
    t.Field("clearFlags", &Camera::clearFlags);
    t.Field("backgroundColor", &Camera::backgroundColor);
}

} // namespace kt
