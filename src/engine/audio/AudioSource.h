// A sound emitter on an object: one clip played, paused and stopped, with volume, pitch and looping,
// plus fire-and-forget one-shots.
//
// The source keeps its own state (what plays, at what volume and pitch) whatever the output: the audio
// back end, when there is one, renders the sources it finds each frame; headless runs and machines
// without a sound card keep the same state without sound. A non-looping clip of known length stops by
// itself when it has played out (lengths come from the back end; headless, a clip plays until stopped).
// The back end is src/engine/audio/AudioSystem.h; it takes the pending one-shots at the end of every
// frame. Headless nobody takes them, and they are dropped once a whole frame has passed since they were
// started, so that a long run does not pile them up.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace kt {

class AudioSource : public Component {
public:
    AudioClipRef clip;
    float volume = 1.0f; // 0..1
    float pitch = 1.0f;  // playback rate, > 0
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;
    // The volume group it plays in ("Music", "Effects"; AudioMixer.h): heard at volume times the group's.
    std::string group{"Effects"};

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    void PlayOneShot(const AudioClipRef& oneShot, float volumeScale = 1.0f);
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    // Seconds played of the current clip (advanced with unscaled frame time while playing).
    double time() const { return time_; }
    // Incremented on every Play, so the back end can tell a restart from a continuing clip.
    unsigned playCount() const { return playCount_; }

    struct OneShot {
        AudioClipRef clip;
        float volumeScale;
    };
    // One-shots started since the back end last took them (headless: during this frame or the one before).
    const std::vector<OneShot>& pendingOneShots() const { return oneShots_; }
    std::vector<OneShot> TakeOneShots();
    // Total one-shots ever played by this source (tests and traces).
    unsigned oneShotCount() const { return oneShotCount_; }

    // Called by the back end when a non-looping clip has played out.
    void NotifyFinished();

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    bool playing_ = false;
    bool paused_ = false;
    bool playOnEnablePending_ = false;
    double time_ = 0.0;
    unsigned playCount_ = 0;
    unsigned oneShotCount_ = 0;
    std::vector<OneShot> oneShots_;
    std::vector<long long> oneShotFrames_; // the frame each pending one-shot was started in
};

} // namespace kt
