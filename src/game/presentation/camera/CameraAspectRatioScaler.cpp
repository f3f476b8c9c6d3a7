/*
 * Compares the screen size each frame and, when it changed, has Fit write a new viewport straight
 * into the camera.
 */
#include "game/presentation/camera/CameraAspectRatioScaler.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"

namespace kt {

namespace {
glm::ivec2 ScreenSize() { return Engine::Current().Service<Renderer>().drawableSize(); }
} // namespace

bool CameraAspectRatioScaler::Fit(glm::ivec2 size, glm::vec4& rect) {
    if (size.x <= 0 || size.y <= 0) return false;
    // The screen's aspect relative to 16:9. For 1024x768 it is 0.75: the picture takes 0.75 of the
    // height and starts at 0.125.
    const double x = (static_cast<double>(size.x) / static_cast<double>(size.y)) / kTargetAspect;
    if (x < 1.0) {
        rect = glm::vec4(0.0f, static_cast<float>((1.0 - x) / 2.0), 1.0f,
                         static_cast<float>(x)); // bars above, below
    } else {
        // For 2560x1080 x is about 1.333, so the width is 0.75 with 0.125 left free on each side.
        const double w = 1.0 / x;
        rect = glm::vec4(static_cast<float>((1.0 - w) / 2.0), 0.0f, static_cast<float>(w),
                         1.0f); // bars at the sides
    }
    return true;
}

void CameraAspectRatioScaler::Start() {
    // A camera that is already assigned is kept.
    if (!cam) cam = Ref<Camera>(gameObject().GetComponent<Camera>());
    Refit(ScreenSize());
}

void CameraAspectRatioScaler::Update() {
    const glm::ivec2 size = ScreenSize();
    if (size.x != screenWBuffer || size.y != screenHBuffer) Refit(size);
}

void CameraAspectRatioScaler::Refit(glm::ivec2 size) {
    Camera* camera = cam.Get();
    // Returns before the size is stored, so Update keeps trying while there is no camera.
    if (!camera) return;
    // Without area the size is not stored either, so the first real size afterwards is fitted.
    if (!Fit(size, camera->rect)) return;
    screenWBuffer = size.x;
    screenHBuffer = size.y;
}

KT_COMPONENT(CameraAspectRatioScaler) {}

} // namespace kt
