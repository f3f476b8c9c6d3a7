#include "engine/render/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"

namespace kt {

Camera* Camera::main() {
    for (Camera* camera : RenderRegistry::Current().cameras) {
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
