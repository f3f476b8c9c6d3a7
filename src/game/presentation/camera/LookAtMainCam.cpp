/*
 * Start looks up the camera once, aligns and then adds the roll; Update can repeat the alignment
 * with that same camera.
 */
#include "game/presentation/camera/LookAtMainCam.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/render/Camera.h"
#include "engine/scene/Reflect.h"
#include "engine/services/Random.h"

#include <cmath>

namespace kt {

void LookAtMainCam::Start() {
    cam = Ref<Camera>(Camera::main());
    Align();
    // A non-finite range skips the draw as well as the roll. The roll has to follow Align, which
    // replaces the whole rotation.
    if (std::isfinite(randomCamAxisRotation)) {
        const float roll = Random::Range(-randomCamAxisRotation, randomCamAxisRotation);
        transform().RotateLocal(AngleAxis(roll, kForward));
    }
}

void LookAtMainCam::Update() {
    if (update) Align();
}

void LookAtMainCam::Align() {
    const Camera* camera = cam.Get();
    if (!camera) return;
    Transform& self = transform();
    const glm::vec3 toCamera = Normalize(camera->transform().position() - self.position());
    if (toCamera == glm::vec3(0.0f)) return;
    self.SetRotation(LookRotation(toCamera, kUp));
    // Reads the forward set by the line above, so the order matters.
    if (invert) self.SetRotation(LookRotation(-self.forward(), kUp));
}

KT_COMPONENT(LookAtMainCam) {
    t.Field("invert", &LookAtMainCam::invert);
    t.Field("update", &LookAtMainCam::update);
    t.Field("randomCamAxisRotation", &LookAtMainCam::randomCamAxisRotation);
}

} // namespace kt
