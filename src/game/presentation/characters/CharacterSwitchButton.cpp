/*
 * Turns a press of the action, or a call to `Switch`, into one forward step of the shared body
 * choice; `Start` must fetch the input player first, as `Update` skips polling without one.
 */
#include "game/presentation/characters/CharacterSwitchButton.h"

#include "engine/input/Input.h"
#include "engine/scene/Reflect.h"
#include "game/presentation/characters/BodytypePicker.h"

namespace kt {

void CharacterSwitchButton::Start() { input = &Input::GetPlayer("Default"); }

void CharacterSwitchButton::Update() {
    if (input && input->GetButtonDown(kAction)) Switch();
}

void CharacterSwitchButton::Switch() {
    BodytypePicker::SwitchBodies(true);
    OnClick.Invoke();
}

KT_COMPONENT(CharacterSwitchButton) {
    t.Field("OnClick", &CharacterSwitchButton::OnClick);
    t.Operation("Switch", &CharacterSwitchButton::Switch);
}

} // namespace kt
