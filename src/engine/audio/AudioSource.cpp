#include "engine/audio/AudioSource.h"

#include "engine/core/Time.h"
#include "engine/scene/Reflect.h"

#include <utility>

namespace kt {

void AudioSource::Awake() { playOnEnablePending_ = playOnAwake; }

void AudioSource::OnEnable() {
    if (playOnEnablePending_) {
        playOnEnablePending_ = false;
        Play();
    }
}

void AudioSource::OnDisable() {
    // A disabled source falls silent, as a real one would; enabling it does not resume the clip.
    playing_ = false;
    paused_ = false;
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) return;
    playing_ = true;
    paused_ = false;
    time_ = 0.0;
    ++playCount_;
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0.0;
}

void AudioSource::Pause() {
    if (playing_) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

void AudioSource::PlayOneShot(const AudioClipRef& oneShot, float volumeScale) {
    if (!isActiveAndEnabled() || oneShot.IsEmpty()) return;
    oneShots_.push_back(OneShot{oneShot, volumeScale});
    oneShotFrames_.push_back(Time::frameCount());
    ++oneShotCount_;
}

std::vector<AudioSource::OneShot> AudioSource::TakeOneShots() {
    oneShotFrames_.clear();
    return std::exchange(oneShots_, {});
}

void AudioSource::NotifyFinished() {
    if (!loop) Stop();
}

void AudioSource::Update() {
    if (isPlaying()) time_ += Time::unscaledDeltaTime() * pitch;
    // One-shots started between frames are taken by the back end at the end of the next frame, so only
    // those older than that are left over (no back end).
    if (oneShotFrames_.empty() || oneShotFrames_.front() + 1 >= Time::frameCount()) return;
    size_t stale = 0;
    while (stale < oneShotFrames_.size() && oneShotFrames_[stale] + 1 < Time::frameCount())
        ++stale;
    oneShots_.erase(oneShots_.begin(), oneShots_.begin() + static_cast<long>(stale));
    oneShotFrames_.erase(oneShotFrames_.begin(), oneShotFrames_.begin() + static_cast<long>(stale));
}

KT_COMPONENT(AudioSource) {
    t.Field("clip", &AudioSource::clip);
    t.Field("volume", &AudioSource::volume);
    t.Field("pitch", &AudioSource::pitch);
    t.Field("loop", &AudioSource::loop);
    t.Field("playOnAwake", &AudioSource::playOnAwake);
    t.Field("mute", &AudioSource::mute);
    t.Field("group", &AudioSource::group);
}

} // namespace kt
