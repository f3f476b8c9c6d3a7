/*
 * Flips one object's own active flag on the frame a key goes down; with an empty reference the
 * press does nothing.
 */
#include "game/tutorial/TrainerToggle.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/scene/Reflect.h"

namespace kt {

void TrainerToggle::Update() {
    if (!Input::GetKeyDown(Key::T)) return;
    if (GameObject* o = trainer.Get()) o->SetActive(!o->activeSelf());
}

KT_COMPONENT(TrainerToggle) { t.Field("trainer", &TrainerToggle::trainer); }

} // namespace kt
