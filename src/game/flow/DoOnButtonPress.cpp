/*
 * Polls one named action every frame and passes its press on to an event, using the player pointer
 * that Awake looks up once.
 */
#include "game/flow/DoOnButtonPress.h"

#include "engine/input/Input.h"
#include "engine/scene/Reflect.h"

namespace kt {

void DoOnButtonPress::Awake() { input = &Input::GetPlayer("Default"); }

void DoOnButtonPress::Update() {
    if (input && input->GetButtonDown(buttonName)) onButtonPress.Invoke();
}

KT_COMPONENT(DoOnButtonPress) {
    t.Field("buttonName", &DoOnButtonPress::buttonName);
    t.Field("onButtonPress", &DoOnButtonPress::onButtonPress);
}

} // namespace kt
