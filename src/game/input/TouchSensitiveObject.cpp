/*
 * Picks one of two objects by the platform's touch flag, on waking and again whenever the
 * UpdateObjects operation is called.
 */
#include "game/input/TouchSensitiveObject.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"

namespace kt {

void TouchSensitiveObject::Awake() { UpdateObjects(); }

void TouchSensitiveObject::UpdateObjects() {
    const bool touch = Engine::Current().Service<Platform>().touchInput;
    // Hiding comes first, so if both fields name the same object it ends up shown.
    if (GameObject* hidden = (touch ? nonTouchObj : touchObj).Get()) hidden->SetActive(false);
    if (GameObject* shown = (touch ? touchObj : nonTouchObj).Get()) shown->SetActive(true);
}

KT_COMPONENT(TouchSensitiveObject) {
    t.Field("touchObj", &TouchSensitiveObject::touchObj);
    t.Field("nonTouchObj", &TouchSensitiveObject::nonTouchObj);
    t.Operation("UpdateObjects", &TouchSensitiveObject::UpdateObjects);
}

} // namespace kt
