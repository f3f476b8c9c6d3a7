/*
 * Finds the main camera and turns a camera's viewport fractions into pixels. Cameras enter the
 * current RenderRegistry on enable and leave it on disable, and the registry is searched before
 * the world's objects. The rest describes the component's fields and its enum by name.
 */
#include "engine/render/Camera.h"

#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/scene/Reflect.h"

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>

namespace kt {

Camera* Camera::main() {
    if (Camera* camera = RegisteredMain(RenderRegistry::Current())) return camera;
    // While a scene is being awakened a camera may be enabled but not yet registered (its OnEnable
    // comes later in the file): look at the objects themselves.
    for (const auto& object : EngineContext::Current().world().objects()) {
        // Objects found this way have not passed through the registry, so activity and the
        // camera's own enabled flag are checked here.
        if (!object->activeInHierarchy() || !object->CompareTag("MainCamera") || object->isDestroyPending())
            continue;
        if (Camera* camera = object->GetComponent<Camera>(); camera && camera->enabled()) return camera;
    }
    return nullptr;
}

// Presence in the registry stands for being enabled, so only the tag and a pending destruction are
// tested.
Camera* Camera::RegisteredMain(const RenderRegistry& registry) {
    for (Camera* camera : registry.cameras) {
        const GameObject& object = camera->gameObject();
        if (object.CompareTag("MainCamera") && !object.isDestroyPending()) return camera;
    }
    return nullptr;
}

// Width and height are cut to what remains beyond the origin: on 1920x1080, a rect of (0.5, 0,
// 0.75, 1) gives (960, 0, 960, 1080).
glm::ivec4 Camera::PixelRect(glm::ivec2 drawableSize) const {
    const float w = static_cast<float>(drawableSize.x), h = static_cast<float>(drawableSize.y);
    const glm::vec4 r = glm::clamp(rect, glm::vec4(0.0f), glm::vec4(1.0f));
    return {static_cast<int>(std::lround(r.x * w)), static_cast<int>(std::lround(r.y * h)),
            std::max(1, static_cast<int>(std::lround(std::min(r.z, 1.0f - r.x) * w))),
            std::max(1, static_cast<int>(std::lround(std::min(r.w, 1.0f - r.y) * h)))};
}

void Camera::OnEnable() { RenderRegistry::Add(RenderRegistry::Current().cameras, this); }
void Camera::OnDisable() { RenderRegistry::Remove(RenderRegistry::Current().cameras, this); }

// The numbers match the declaration order of ClearFlags and have to change with it.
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
