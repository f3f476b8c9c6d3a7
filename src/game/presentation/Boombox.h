// The music's reaction to the ride: slowed down when the rider crashes, back to normal speed when the
// next rider is spawned.
//
// One per level scene. Before the first frame it takes the music source from the scene's settings
// owner (`PersistentUtility`, when one is live; otherwise `aSource` keeps what data gave it), binds to
// the latest rider and subscribes to `OnNewController` for every rider spawned later. Each rider is
// bound once (RiderBinding), so a rider that is disabled and enabled again does not slow the music
// twice per crash. Pitch changes are fluent tweens over 1 s with the default ease; each first completes
// the tweens running on the source (jumping it to their end, without callbacks), so a crash during the
// speed-up starts the slow-down from `defaultPlaybackSpeed`, and a respawn during the slow-down starts
// from `wipeoutPlaybackSpeed`.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/skater/PlayerMainController.h"
#include "game/skater/RiderBinding.h"

namespace kt {

class AudioSource;

class Boombox : public Component {
public:
    using PlayerState = PlayerMainController::PlayerState;

    // Seconds a pitch change takes.
    static constexpr float kPitchTweenSeconds = 1.0f;

    float defaultPlaybackSpeed = 1.0f; // music pitch while riding
    float wipeoutPlaybackSpeed = 0.5f; // music pitch after a crash
    Ref<AudioSource> aSource;          // the music; taken from PersistentUtility before the first frame

    void Start() override;

    // Subscribed to each bound rider's OnStateChange: a crash slows the music down.
    void OnPlayerStateChange(PlayerState oldState, PlayerState newState);
    // Subscribed to OnNewController: binds a rider not bound yet, and brings the music back to speed.
    void UpdateTarget(PlayerMainController* newTarget);

    // The crash and the restart pitch changes on their own, for editor-bound events.
    void ToCrash();
    void ToRestart();

private:
    void Bind(PlayerMainController* rider);
    void TweenPitchTo(float pitch);

    RiderBinding riders_;
};

} // namespace kt
