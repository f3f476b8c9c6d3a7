// The rider's sounds: three loops (rolling on the ground, wheels spinning in the air, grinding) and a
// one-shot source for the landing, takeoff and crash clips.
//
// Sits on the rider's object and lives and dies with it. Before the first frame it subscribes
// `StateChange` to the rider's `OnStateChange`; each change pauses or stops the loop of the state left,
// then plays the one-shot of the state entered and starts its loop, in that order:
//
//   entered    one-shot       loop
//   Grounded   landClip       rollingSource
//   Airborne   takeoffClip    wheelspinSource   (the drop-in from the deck enters Airborne)
//   Grinding   takeoffClip    grindSource
//   Crashed    crashClip      none
//
// Every rendered frame the rolling loop (while grounded) and the grinding loop (while grinding) follow
// the speed fraction t = |Velocity| / MaxSpeed, clamped to 0..1; a rider held by a tutorial (`frozen`)
// keeps its rolling loop running at volume 0. Sources and clips are editor data; a missing one is
// skipped.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/AnimationCurve.h"
#include "game/skater/PlayerMainController.h"

#include <glm/vec2.hpp>

namespace kt {

class AudioSource;

class PlayerAudioController : public Component {
public:
    using PlayerState = PlayerMainController::PlayerState;

    Ref<PlayerMainController> player;      // the rider on the same object
    Ref<AudioSource> rollingSource;        // looping; rolling while grounded
    Ref<AudioSource> wheelspinSource;      // looping; free-spinning wheels while airborne
    Ref<AudioSource> grindSource;          // looping; grinding
    Ref<AudioSource> oneshotSource;        // plays the three one-shot clips
    glm::vec2 rollVolumeRange{0.0f, 1.0f}; // rolling volume (0..1) at t = 0 and t = 1
    glm::vec2 rollPitchRange{0.5f, 1.8f};  // rolling playback rate at t = 0 and t = 1
    AnimationCurve grindVolumeRange;       // t 0..1 -> grinding volume 0..1 (no keys: silent)
    glm::vec2 grindPitchRange{0.5f, 1.3f}; // grinding playback rate at t = 0 and t = 1
    AudioClipRef landClip;                 // on entering Grounded
    AudioClipRef takeoffClip;              // on entering Airborne or Grinding
    AudioClipRef crashClip;                // on entering Crashed

    void Start() override;
    void Update() override;

    // Subscribed to the rider's OnStateChange.
    void StateChange(PlayerState oldState, PlayerState newState);

    // Single steps, for editor-bound events: play a loop; pause rolling or grinding, stop the wheel spin.
    void PlayRollSFX();
    void StopRollSFX();
    void PlayWheelSpinSFX();
    void StopWheelSPinSFX();
    void PlayGrindSFX();
    void StopGrindSFX();

    // |velocity| / maxSpeed clamped to 0..1; 0 when maxSpeed is not positive (no NaN from data).
    static float SpeedFraction(float speed, float maxSpeed);
};

} // namespace kt
