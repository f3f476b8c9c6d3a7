/*
 * Eases the music from whatever pitch it has at Start to kPitch; a missing owner or source leaves
 * it as it is.
 */
#include "game/presentation/AudioSourceResetter.h"

#include "engine/audio/AudioSource.h"
#include "engine/scene/Reflect.h"
#include "engine/tween/Tweens.h"
#include "game/flow/PersistentUtility.h"

namespace kt {

void AudioSourceResetter::Start() {
    if (PersistentUtility* owner = PersistentUtility::Live())
        if (AudioSource* music = owner->musicSource.Get()) Tweens::Pitch(*music, kPitch, kSeconds);
}

KT_COMPONENT(AudioSourceResetter) {}

} // namespace kt
