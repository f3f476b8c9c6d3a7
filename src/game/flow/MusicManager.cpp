/*
 * Rotates the clips of one audio source on a timer. Update counts frame time and starts
 * ChangeTrack, which holds `inTransition` through the fade, the clip swap and the pause so that no
 * second change can start meanwhile. The source is looked up again after each wait, since it may
 * have gone by then.
 */
#include "game/flow/MusicManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/services/SettingsStore.h"
#include "engine/tween/Tweens.h"
#include "game/flow/PersistentUtility.h"

namespace kt {

namespace {
bool IsMusicOff() { return Engine::Current().settings().GetInt("MusicOff", 0) != 0; }
} // namespace

void MusicManager::Start() {
    // Noted before any fade runs, because ChangeTrack restores this value after fading to 0.
    if (AudioSource* source = target.Get()) initialVolume = source->volume;
    if (Engine::Current().settings().GetInt("MusicOff", 0) == 1)
        if (AudioSource* source = music.Get()) source->Stop();
}

void MusicManager::Update() {
    if (inTransition || PersistentUtility::musicDeactivated) return;
    if (clips.empty() || !target.Get()) return;
    timer += static_cast<float>(Time::deltaTime());
    if (timer >= switchTime) StartRoutine(ChangeTrack());
}

Routine MusicManager::ChangeTrack() {
    inTransition = true;
    timer = 0.0f;

    if (AudioSource* source = target.Get()) {
        const Tween fade = Tweens::Volume(*source, 0.0f, kFadeSeconds);
        co_await WaitUntil([fade] { return !fade.IsPlaying(); });
    }

    index += 1;
    // With 3 clips, index 2 becomes 3 and wraps to 0. This also catches a playlist that shrank
    // during the fade, but not one that was emptied.
    if (index >= static_cast<int>(clips.size())) index = 0;
    if (AudioSource* source = target.Get()) {
        source->Stop();
        source->clip = clips[static_cast<size_t>(index)];
        // Restored while the source is stopped, so the old track is not heard again at full
        // volume.
        source->volume = IsMusicOff() ? 0.0f : initialVolume;
    }

    co_await WaitForSecondsRealtime(kGapSeconds);

    if (AudioSource* source = target.Get()) source->Play();
    inTransition = false;
    co_await NextFrame();
}

KT_COMPONENT(MusicManager) {
    t.Field("music", &MusicManager::music);
    t.Field("target", &MusicManager::target);
    t.Field("switchTime", &MusicManager::switchTime).Range(0.1, 3600.0, "s");
    t.Field("clips", &MusicManager::clips);
    t.Field("index", &MusicManager::index);
}

} // namespace kt
