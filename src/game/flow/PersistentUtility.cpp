/*
 * Applies the stored music and hardcore settings to the scene through one registered instance.
 * Awake settles which component holds `instance`, and the static functions reach the scene through
 * Live, doing no scene work when it returns null. `instance` and `musicDeactivated` are static, so
 * they outlast a scene while the objects they concern do not.
 */
#include "game/flow/PersistentUtility.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/services/SettingsStore.h"

namespace kt {

Ref<PersistentUtility> PersistentUtility::instance;
bool PersistentUtility::musicDeactivated = false;

namespace {
bool IsSet(const char* key) { return Engine::Current().settings().GetInt(key, 0) != 0; }

// Destroy marks only the object it is given, so look up the parents too.
bool BeingDestroyed(const GameObject& object) {
    // A page whose grandparent is marked for destruction counts as going too, although its own
    // object carries no mark.
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (t->gameObject().isDestroyPending()) return true;
    return false;
}

void ShowOverlay(const PersistentUtility& owner) {
    if (GameObject* canvas = owner.hardcoreCanvas.Get()) canvas->SetActive(IsSet("Hardcore"));
}
} // namespace

PersistentUtility* PersistentUtility::Live() {
    PersistentUtility* live = instance.Get();
    return live && !BeingDestroyed(live->gameObject()) ? live : nullptr;
}

void PersistentUtility::Awake() {
    // Asking Live rather than `instance` lets a new scene's component take over from one that is
    // on its way out.
    PersistentUtility* live = Live();
    if (live && live != this)
        Destroy(&gameObject());
    else
        instance = Ref<PersistentUtility>(this);

    AudioSource* music = musicSource.Get();
    // Must come before the mute below; otherwise 0 would be recorded and switching music back on
    // would stay silent.
    if (music) initialMusicVolume = music->volume;
    if (IsSet("MusicOff")) {
        musicDeactivated = true;
        if (music) music->volume = 0.0f;
    }
    // Looked up again because `instance` may have changed above.
    if (PersistentUtility* owner = Live()) ShowOverlay(*owner);
}

void PersistentUtility::ChangeMusicSetting() {
    if (PersistentUtility* live = Live())
        if (AudioSource* music = live->musicSource.Get())
            music->volume = IsSet("MusicOff") ? 0.0f : live->initialMusicVolume;
    // Set outside the lookup, so it takes effect even with no live instance.
    musicDeactivated = true;
}

void PersistentUtility::ChangeHardcoreSetting() {
    if (PersistentUtility* live = Live()) ShowOverlay(*live);
}

KT_COMPONENT(PersistentUtility) {
    t.Field("musicSource", &PersistentUtility::musicSource);
    t.Field("hardcoreCanvas", &PersistentUtility::hardcoreCanvas);
    t.Field("initialMusicVolume", &PersistentUtility::initialMusicVolume);
}

} // namespace kt
