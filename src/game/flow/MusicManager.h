// The background music's playlist: every `switchTime` seconds the track on `target` fades out over
// 10 s, the next clip of `clips` (wrapping to the first) is put on, and after 10 s of real-time silence
// it plays.
//
// Before its first frame it notes the volume of `target` and stops `music` when "MusicOff" is 1. Each
// frame, unless a change runs or PersistentUtility::musicDeactivated is set, `timer` counts frame time;
// at `switchTime` the change routine starts with `timer` at 0, so the next `switchTime` counts from
// the moment the new track starts. Once the music switch has been used (or the scene woke muted) the
// playlist stays where it is until the program exits.
//
// Two rules beyond the plain rotation: an empty playlist (or no `target`) is never rotated, so the
// index is never read out of range; and a change that restores the volume while "MusicOff" is set
// (the player muted during the fade or the silence) keeps the track silent instead of bringing it back.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <vector>

namespace kt {

class AudioSource;

class MusicManager : public Component {
public:
    // Length of the fade-out and of the silence after it, seconds.
    static constexpr float kFadeSeconds = 10.0f;
    static constexpr double kGapSeconds = 10.0;

    Ref<AudioSource> music;          // stopped at start when music is muted
    Ref<AudioSource> target;         // the source whose clip rotates
    float switchTime = 120.0f;       // seconds a track plays before the change starts, > 0
    std::vector<AudioClipRef> clips; // the playlist, in order
    int index = 0;                   // playlist position
    float timer = 0.0f;              // seconds since the last change
    float initialVolume = 0.0f;      // volume of target at start, 0..1
    bool inTransition = false;       // a change is running

    void Start() override;
    void Update() override;

private:
    Routine ChangeTrack();
};

} // namespace kt
