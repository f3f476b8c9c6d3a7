/*
 * Start looks up the player once, Update polls its action, and both a press and the bound
 * operation end in ShowSettingsMenu, which skips references that resolve to nothing.
 */
#include "game/flow/ToggleOnButtonPress.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/scene/Reflect.h"

namespace kt {

void ToggleOnButtonPress::Start() { input = &Input::GetPlayer(0); }

void ToggleOnButtonPress::Update() {
    if (input && input->GetButtonDown(buttonName)) ShowSettingsMenu();
}

void ToggleOnButtonPress::ShowSettingsMenu() {
    if (AudioSource* feedback = feedbackToPlay.Get()) feedback->Play();
    if (GameObject* shown = activate.Get()) shown->SetActive(true);
    // Hiding comes last, so an object named by both references ends up hidden.
    if (GameObject* hidden = deactivate.Get()) hidden->SetActive(false);
}

KT_COMPONENT(ToggleOnButtonPress) {
    t.Field("deactivate", &ToggleOnButtonPress::deactivate);
    t.Field("activate", &ToggleOnButtonPress::activate);
    t.Field("buttonName", &ToggleOnButtonPress::buttonName);
    t.Field("feedbackToPlay", &ToggleOnButtonPress::feedbackToPlay);
    t.Operation("ShowSettingsMenu", &ToggleOnButtonPress::ShowSettingsMenu);
}

} // namespace kt
