#include "engine/render/Camera.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/scene/Reflect.h"

namespace kt {

Camera* Camera::main() {
    for (const auto& object : Engine::Current().world().objects()) {
        if (!object->activeInHierarchy() || !object->CompareTag("MainCamera") || object->isDestroyPending()) continue;
        if (Camera* camera = object->GetComponent<Camera>(); camera && camera->enabled()) return camera;
    }
    return nullptr;
}

KT_COMPONENT(Camera) {
    t.Field("fieldOfView", &Camera::fieldOfView);
    t.Field("nearClipPlane", &Camera::nearClipPlane);
    t.Field("farClipPlane", &Camera::farClipPlane);
    t.Field("rect", &Camera::rect);
    t.Field("depth", &Camera::depth);
    t.Field("backgroundColor", &Camera::backgroundColor);
}

} // namespace kt
