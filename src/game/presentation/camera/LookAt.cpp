#include "game/presentation/camera/LookAt.h"

#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/scene/Reflect.h"

namespace kt {

Ref<Transform> LookAt::hotTarget;

void LookAt::Update() {
    const Transform* target = hotTarget.Get();
    if (!target) return;
    Transform& self = transform();
    // Normalize gives zero closer than 0.00001; facing along nothing would snap to an arbitrary
    // rotation, so the object keeps its own.
    const glm::vec3 away = Normalize(self.position() - target->position());
    if (away == glm::vec3(0.0f)) return;
    self.SetRotation(LookRotation(away, kUp));
}

KT_COMPONENT(LookAt) {}

} // namespace kt
