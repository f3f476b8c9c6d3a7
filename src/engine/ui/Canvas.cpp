/*
 * Works out which screen rectangle a canvas covers, how many pixels a canvas unit takes there, and
 * how depth shrinks or enlarges an element. Rectangle and scale are computed afresh from the
 * settings and the size passed in, and nothing is stored. WithDepth instead centres on pixelRect_,
 * so its result is as current as the last layout. Enabling registers the canvas with the UiSystem
 * and disabling takes it out again.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderRegistry.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace kt {

float CanvasScaleFor(glm::vec2 screen, glm::vec2 reference, float match) {
    // The divisions and logarithms need positive sizes; a zero-sized window gives scale 1.
    if (screen.x <= 0.0f || screen.y <= 0.0f || reference.x <= 0.0f || reference.y <= 0.0f) return 1.0f;
    const float logWidth = std::log2(screen.x / reference.x);
    const float logHeight = std::log2(screen.y / reference.y);
    const float m = match < 0.0f ? 0.0f : (match > 1.0f ? 1.0f : match);
    // Blending logarithms lets a doubling and a halving cancel: 3840x540 against 1920x1080 at
    // match 0.5 gives logs 1 and -1, blend 0, scale 1.
    return std::exp2(logWidth + (logHeight - logWidth) * m);
}

float Canvas::ScaleFactorFor(glm::vec2 screen) const {
    if (scaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0.0f ? scaleFactor : 1.0f;
    return CanvasScaleFor(screen, referenceResolution, matchWidthOrHeight);
}

glm::vec4 Canvas::PixelRectFor(glm::ivec2 drawable) const {
    const glm::vec4 whole(0.0f, 0.0f, static_cast<float>(std::max(drawable.x, 1)),
                          static_cast<float>(std::max(drawable.y, 1)));
    if (renderMode != RenderMode::ScreenSpaceCamera || drawable.x <= 0 || drawable.y <= 0) return whole;
    // An empty (or destroyed) worldCamera means the main camera. A camera that is not enabled draws
    // no picture, so then, as with no camera at all, the canvas covers the drawable.
    const Camera* camera = worldCamera.Get();
    if (camera && !camera->isActiveAndEnabled()) camera = nullptr;
    // Tests the reference itself, because `camera` is also null when a set camera is disabled, and
    // the main camera must not replace that one.
    if (!camera && !worldCamera) camera = Camera::RegisteredMain(RenderRegistry::Current());
    if (!camera) return whole;
    return glm::vec4(camera->PixelRect(drawable));
}

float Canvas::DepthScaleAt(float z) const {
    if (perspectiveDistance <= 0.0f || z == 0.0f) return 1.0f;
    const float distance = perspectiveDistance + z;
    // Also catches elements at or past the eye, so the division never meets a zero or negative
    // distance. With 500, z = -400 gives 5 and z = -450 reaches the cap of 10.
    if (distance <= perspectiveDistance / kMaxDepthScale) return kMaxDepthScale;
    return perspectiveDistance / distance;
}

glm::mat4 Canvas::WithDepth(const glm::mat4& flat) const {
    const float s = DepthScaleAt(flat[3][2]);
    if (s == 1.0f) return flat;
    // Scale x and y about the canvas's centre: rows x and y of (translate c * scale s * translate -c).
    const glm::vec2 centre(pixelRect_.x + pixelRect_.z * 0.5f, pixelRect_.y + pixelRect_.w * 0.5f);
    glm::mat4 m = flat;
    for (int column = 0; column < 4; ++column) {
        // In an affine matrix w is 1 for the translation column and 0 for the others, so the
        // centre term shifts the origin alone: s = 0.5, centre 960 and origin 1160 give 580 + 480
        // = 1060.
        const float w = flat[column][3];
        m[column][0] = s * flat[column][0] + (1.0f - s) * centre.x * w;
        m[column][1] = s * flat[column][1] + (1.0f - s) * centre.y * w;
    }
    return m;
}

// Starts at the parent, so the canvas does not find itself; a disabled canvas on the way is passed
// over and the walk goes on.
bool Canvas::isRootCanvas() const {
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (Canvas* c = t->gameObject().GetComponent<Canvas>(); c && c->enabled()) return false;
    return true;
}

void Canvas::OnEnable() { EngineContext::Current().Service<UiSystem>().Register(this); }
void Canvas::OnDisable() { EngineContext::Current().Service<UiSystem>().Unregister(this); }

KT_ENUM(Canvas::ScaleMode, {"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1})
KT_ENUM(Canvas::RenderMode, {"ScreenSpaceOverlay", 0}, {"ScreenSpaceCamera", 1})

KT_COMPONENT(Canvas) {
    t.Field("renderMode", &Canvas::renderMode);
    t.Field("worldCamera", &Canvas::worldCamera);
    t.Field("scaleMode", &Canvas::scaleMode);
    t.Field("referenceResolution", &Canvas::referenceResolution);
    t.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    t.Field("scaleFactor", &Canvas::scaleFactor);
    t.Field("sortingOrder", &Canvas::sortingOrder);
    t.Field("perspectiveDistance", &Canvas::perspectiveDistance);
    t.Field("firstSelected", &Canvas::firstSelected);
    t.Field("onCancel", &Canvas::onCancel);
}

} // namespace kt
