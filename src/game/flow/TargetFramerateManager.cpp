/*
 * The target is written once, in Awake; a later change to targetFPS does not reach the engine by
 * itself.
 */
#include "game/flow/TargetFramerateManager.h"

#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"

namespace kt {

void TargetFramerateManager::Awake() { Engine::Current().targetFrameRate = targetFPS; }

KT_COMPONENT(TargetFramerateManager) {
    t.Field("targetFPS", &TargetFramerateManager::targetFPS).Range(1, 1000, "fps");
}

} // namespace kt
