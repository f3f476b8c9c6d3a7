/*
 * Turns the rider's state and speed into sound along two separate paths. State changes arrive as
 * events and start, pause or stop loops through the small helpers below, while Update runs on its
 * own and sets only pitch and volume. The two paths share nothing but the source references, which
 * are resolved again at each use. Start has to run before the event path exists, because the
 * listener is added there.
 */
#include "game/presentation/PlayerAudioController.h"

#include "engine/audio/AudioSource.h"
#include "engine/math/Math.h"
#include "engine/scene/Reflect.h"

#include <glm/geometric.hpp>

namespace kt {

namespace {
void PlayLoop(const Ref<AudioSource>& source) {
    if (AudioSource* s = source.Get()) s->Play();
}
void PauseLoop(const Ref<AudioSource>& source) {
    if (AudioSource* s = source.Get()) s->Pause();
}
void StopLoop(const Ref<AudioSource>& source) {
    if (AudioSource* s = source.Get()) s->Stop();
}
} // namespace

float PlayerAudioController::SpeedFraction(float speed, float maxSpeed) {
    // Written as a negated comparison so that a NaN maxSpeed also returns 0; testing maxSpeed <= 0
    // would let it through to the division.
    if (!(maxSpeed > 0.0f)) return 0.0f;
    // With maxSpeed 8, a speed of 6 gives 0.75, and a speed of 12 gives 1.5, which the clamp cuts
    // to 1.
    const float t = speed / maxSpeed;
    return t >= 0.0f ? Clamp01(t) : 0.0f; // the comparison also turns a NaN speed into 0
}

void PlayerAudioController::Start() {
    // The player must be set by now: one assigned later would still drive pitch and volume in
    // Update, but its state changes would not be heard.
    if (PlayerMainController* rider = player.Get())
        rider->OnStateChange.AddListener(this, &PlayerAudioController::StateChange);
}

void PlayerAudioController::Update() {
    const PlayerMainController* rider = player.Get();
    if (!rider) return;
    const float t = SpeedFraction(glm::length(rider->Velocity()), rider->MaxSpeed());
    AudioSource* rolling = rollingSource.Get();
    if (rider->State() == PlayerState::Grounded && rolling) {
        // With the default ranges, t = 0.5 gives a pitch of 0.5 + 0.5 * 1.3 = 1.15 and a volume of
        // 0.5.
        rolling->pitch = rollPitchRange.x + t * (rollPitchRange.y - rollPitchRange.x);
        rolling->volume = rollVolumeRange.x + t * (rollVolumeRange.y - rollVolumeRange.x);
    }
    if (rider->State() == PlayerState::Grinding)
        if (AudioSource* grind = grindSource.Get()) {
            // Needs no clamp of its own since t is already within 0..1; the default range gives
            // 0.9 at t = 0.5. Volume follows a curve here, not a straight line as for rolling.
            grind->pitch = LerpUnclamped(grindPitchRange.x, grindPitchRange.y, t);
            grind->volume = grindVolumeRange.Evaluate(t);
        }
    // Last, so that a tutorial's hold silences the rolling loop in whatever state the rider is.
    if (rider->frozen && rolling) rolling->volume = 0.0f;
    // The wheel-spin loop keeps the pitch and volume its data gives it.
}

void PlayerAudioController::StateChange(PlayerState oldState, PlayerState newState) {
    // The state being left is handled first, so if both states were the same its loop would end up
    // playing instead of silenced.
    switch (oldState) {
    case PlayerState::Grinding: StopGrindSFX(); break;
    case PlayerState::Airborne: StopWheelSPinSFX(); break;
    case PlayerState::Grounded: StopRollSFX(); break;
    case PlayerState::PreDrop:
    case PlayerState::Crashed: break; // no loop
    }

    // The one-shot starts before the loop.
    AudioSource* oneshot = oneshotSource.Get();
    auto shot = [oneshot](const AudioClipRef& clip) {
        if (oneshot) oneshot->PlayOneShot(clip);
    };
    switch (newState) {
    case PlayerState::Grounded:
        shot(landClip);
        PlayRollSFX();
        break;
    case PlayerState::Airborne:
        shot(takeoffClip);
        PlayWheelSpinSFX();
        break;
    case PlayerState::Grinding:
        shot(takeoffClip);
        PlayGrindSFX();
        break;
    // The loop of the state left was already ended above, so nothing started here plays under the
    // crash clip.
    case PlayerState::Crashed: shot(crashClip); break;
    case PlayerState::PreDrop: break;
    }
}

void PlayerAudioController::PlayRollSFX() { PlayLoop(rollingSource); }
void PlayerAudioController::StopRollSFX() { PauseLoop(rollingSource); }
void PlayerAudioController::PlayWheelSpinSFX() { PlayLoop(wheelspinSource); }
void PlayerAudioController::StopWheelSPinSFX() { StopLoop(wheelspinSource); }
void PlayerAudioController::PlayGrindSFX() { PlayLoop(grindSource); }
void PlayerAudioController::StopGrindSFX() { PauseLoop(grindSource); }

// The strings are registered separately from the C++ names, so renaming a member does not rename
// its entry.
KT_COMPONENT(PlayerAudioController) {
    t.Field("player", &PlayerAudioController::player);
    t.Field("rollingSource", &PlayerAudioController::rollingSource);
    t.Field("wheelspinSource", &PlayerAudioController::wheelspinSource);
    t.Field("grindSource", &PlayerAudioController::grindSource);
    t.Field("oneshotSource", &PlayerAudioController::oneshotSource);
    t.Field("rollVolumeRange", &PlayerAudioController::rollVolumeRange);
    t.Field("rollPitchRange", &PlayerAudioController::rollPitchRange);
    t.Field("grindVolumeRange", &PlayerAudioController::grindVolumeRange);
    t.Field("grindPitchRange", &PlayerAudioController::grindPitchRange);
    t.Field("landClip", &PlayerAudioController::landClip);
    t.Field("takeoffClip", &PlayerAudioController::takeoffClip);
    t.Field("crashClip", &PlayerAudioController::crashClip);
    // Only the single steps are registered as operations; StateChange is connected in code by
    // Start.
    t.Operation("PlayRollSFX", &PlayerAudioController::PlayRollSFX);
    t.Operation("StopRollSFX", &PlayerAudioController::StopRollSFX);
    t.Operation("PlayWheelSpinSFX", &PlayerAudioController::PlayWheelSpinSFX);
    t.Operation("StopWheelSPinSFX", &PlayerAudioController::StopWheelSPinSFX);
    t.Operation("PlayGrindSFX", &PlayerAudioController::PlayGrindSFX);
    t.Operation("StopGrindSFX", &PlayerAudioController::StopGrindSFX);
}

} // namespace kt
