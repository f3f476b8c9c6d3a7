// The scene's settings owner: the background music source and the hardcore-mode overlay, set up from
// the settings store when the scene wakes.
//
// Each scene that needs one carries its own; the component does not survive scene loads. When it wakes
// (Awake):
//   1. if `instance` is live, this object is a duplicate and is destroyed; otherwise it becomes
//      `instance` (so the first live one of a scene wins);
//   2. `initialMusicVolume` = the volume of its `musicSource`;
//   3. with "MusicOff" set (non-zero), `musicDeactivated` = true and its `musicSource` falls silent;
//   4. the live instance's `hardcoreCanvas` is shown with "Hardcore" set and hidden otherwise.
// Steps 2 to 4 run for a duplicate too, on its own source; the overlay is always the live instance's.
//
// "Live" means the instance still exists and its object is not being destroyed: one left over from an
// unloaded scene, or destroyed earlier in this frame, does not count. Everything that reaches the
// music through `instance` (the boombox, the pitch reset, the settings page) goes through `Live()` and
// skips the work when there is none.
//
// Settings keys (integers; an absent key reads as 0): "MusicOff" 1 = music muted, "Hardcore" 1 =
// hardcore mode.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace kt {

class AudioSource;
class GameObject;

class PersistentUtility : public Component {
public:
    // The instance that woke first in this scene; read it through Live().
    static Ref<PersistentUtility> instance;
    // False at program start; set when the music is muted at wake-up and by every use of the music
    // switch, and never cleared while the program runs (tests reset it). Stops the playlist rotation.
    static bool musicDeactivated;

    Ref<AudioSource> musicSource;    // the background music player
    Ref<GameObject> hardcoreCanvas;  // overlay shown while hardcore mode is on
    float initialMusicVolume = 0.0f; // volume of musicSource when this instance woke, 0..1

    // The live instance, or nullptr.
    static PersistentUtility* Live();

    // Apply the stored "MusicOff" to the live instance's music volume (0, or initialMusicVolume), and set
    // musicDeactivated whichever way it went.
    static void ChangeMusicSetting();
    // Show or hide the live instance's overlay by the stored "Hardcore".
    static void ChangeHardcoreSetting();

    void Awake() override;
};

} // namespace kt
