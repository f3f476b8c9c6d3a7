/*
 * Turns rider events into pitch tweens on one music source. Start binds the rider already present,
 * then listens for new ones. A change to Crashed leads to ToCrash and a new rider to ToRestart;
 * both end in TweenPitchTo, which looks the source up each time.
 */
#include "game/presentation/Boombox.h"

#include "engine/audio/AudioSource.h"
#include "engine/scene/Reflect.h"
#include "engine/tween/Tweens.h"
#include "game/flow/PersistentUtility.h"

namespace kt {

void Boombox::Start() {
    if (PersistentUtility* owner = PersistentUtility::Live()) aSource = owner->musicSource;
    // The pitch is not touched here: it changes on a crash or a new rider only.
    Bind(PlayerMainController::LatestInstance.Get());
    PlayerMainController::OnNewController().AddListener(this, &Boombox::UpdateTarget);
}

void Boombox::OnPlayerStateChange(PlayerState, PlayerState newState) {
    // Leaving Crashed does not restore the speed.
    if (newState == PlayerState::Crashed) ToCrash();
}

void Boombox::UpdateTarget(PlayerMainController* newTarget) {
    Bind(newTarget);
    ToRestart();
}

void Boombox::ToCrash() { TweenPitchTo(wipeoutPlaybackSpeed); }
void Boombox::ToRestart() { TweenPitchTo(defaultPlaybackSpeed); }

void Boombox::Bind(PlayerMainController* rider) {
    // The rider can be null when Start finds none; it is dereferenced only once Accept returns
    // true.
    if (riders_.Accept(rider)) rider->OnStateChange.AddListener(this, &Boombox::OnPlayerStateChange);
}

void Boombox::TweenPitchTo(float pitch) {
    AudioSource* source = aSource.Get();
    if (!source) return;
    // Must come before the new tween, which it would otherwise finish at once.
    Tweens::Complete(*source, /*withCallbacks=*/false);
    Tweens::Pitch(*source, pitch, kPitchTweenSeconds);
}

KT_COMPONENT(Boombox) {
    t.Field("defaultPlaybackSpeed", &Boombox::defaultPlaybackSpeed);
    t.Field("wipeoutPlaybackSpeed", &Boombox::wipeoutPlaybackSpeed);
    t.Field("aSource", &Boombox::aSource);
    t.Operation("ToCrash", &Boombox::ToCrash);
    t.Operation("ToRestart", &Boombox::ToRestart);
}

} // namespace kt
