/*
 * Turns button clicks, selection changes and direct calls into at most one menu sound per frame.
 * Causes arriving during the frame go through Request into `pending_`, and LateUpdate adds the
 * move cue, then plays and clears the result.
 */
#include "game/flow/MenuSounds.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>

namespace kt {

// The subscription covers every button and is made once, so HeardClick must itself drop clicks
// while this component is inactive or the button lies elsewhere.
void MenuSounds::Awake() { Button::OnAnyClick().AddListener(this, &MenuSounds::HeardClick); }

void MenuSounds::OnEnable() {
    // What was selected before it was shown is no move of its own.
    lastSelected_ = Ref<Selectable>(EngineContext::Current().Service<UiSystem>().selected());
    pending_ = Cue::None;
}

// Relies on the declaration order of Cue: a Move requested after a Confirm leaves Confirm pending.
void MenuSounds::Request(Cue cue) { pending_ = std::max(pending_, cue); }

void MenuSounds::HeardClick(Button& button) {
    if (isActiveAndEnabled() && IsMine(button)) Request(Cue::Confirm);
}

bool MenuSounds::IsMine(const Selectable& control) const {
    return control.transform().IsChildOf(transform());
}

void MenuSounds::LateUpdate() {
    Selectable* now = EngineContext::Current().Service<UiSystem>().selected();
    const Selectable* before = lastSelected_.Get();
    if (now && now != before && before && before->IsInteractable() && IsMine(*now) && !now->IsPressed())
        Request(Cue::Move);
    // Updated before the early returns below, so one selection change is not counted again next
    // frame.
    lastSelected_ = Ref<Selectable>(now);

    const Cue cue = pending_;
    // Cleared even if no audio source is found, so a cue cannot sound frames later.
    pending_ = Cue::None;
    if (cue == Cue::None) return;
    AudioSource* out = source.Get();
    if (!out) out = gameObject().GetComponent<AudioSource>();
    if (!out) return;
    const std::string& clip = cue == Cue::Back ? backClip : cue == Cue::Confirm ? confirmClip : moveClip;
    out->PlayOneShot(AudioClipRef{clip}, std::clamp(volume, 0.0f, 1.0f));
}

KT_COMPONENT(MenuSounds) {
    t.Field("source", &MenuSounds::source);
    t.Field("moveClip", &MenuSounds::moveClip);
    t.Field("confirmClip", &MenuSounds::confirmClip);
    t.Field("backClip", &MenuSounds::backClip);
    t.Field("volume", &MenuSounds::volume).Range(0.0, 1.0);
    t.Operation("PlayMove", &MenuSounds::PlayMove);
    t.Operation("PlayConfirm", &MenuSounds::PlayConfirm);
    t.Operation("PlayBack", &MenuSounds::PlayBack);
}

} // namespace kt
