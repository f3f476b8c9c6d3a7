/*
 * Publishes this object's transform through a static that LookAt reads each frame, replacing any
 * earlier one.
 */
#include "game/presentation/camera/MakeLookTarget.h"

#include "engine/core/Transform.h"
#include "engine/scene/Reflect.h"
#include "game/presentation/camera/LookAt.h"

namespace kt {

void MakeLookTarget::OnEnable() { LookAt::hotTarget = Ref<Transform>(&transform()); }

KT_COMPONENT(MakeLookTarget) {}

} // namespace kt
