// The landing display: the short on-screen verdict after every landing and every grind.
//
// One per level scene, on the object of its interface panel together with the audio source that plays
// the reward sounds. A landing with a spin or a grab shows the spin in degrees ("540°", or "–" for
// less than half a turn) over the trick's name ("Air" without a grab), plays a reward sound whose
// level grows with the spin, and counts one trick on the level's challenge counter (`CheckLC`). A grind
// shows its length in metres with one decimal ("12.3m", or "–" for none) over "Boardslide" and plays
// a reward sound by length; grinds are not counted. Each verdict switches the panel off and on again,
// so whatever the panel plays when it is enabled starts over; the display never hides it itself.
//
// Before the first frame it takes the audio source on its own object, binds to the latest rider and
// subscribes to `OnNewController`, so it follows every rider spawned later. Each rider is bound once
// (RiderBinding): a rider disabled and enabled again announces itself a second time, and binding it
// twice would show, sound and count every verdict twice. Missing scene objects (panel, labels, clips,
// audio source, rider, challenge counter) are skipped; a rider or counter whose object is being
// destroyed this frame counts as missing.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/skater/RiderBinding.h"

#include <cstdint>
#include <string>

namespace kt {

class AudioSource;
class GameObject;
class PlayerMainController;
class Text;

class AirRotationDisplay : public Component {
public:
    // The level of the reward sound.
    enum class Intensity : int32_t { Zero = 0, One = 1, Two = 2, Three = 3, Four = 4, Five = 5 };

    // Spins of at most this many degrees show "–"; without a grab such a landing shows nothing.
    static constexpr int kPlainLandingDegrees = 90;
    // Grinds of at most this many metres show "–".
    static constexpr float kNoGrindMetres = 0.01f;
    // Shown where there is no number to show (en dash, U+2013).
    static constexpr const char* kNoValue = "\u2013";
    static constexpr const char* kAirName = "Air";
    static constexpr const char* kGrindName = "Boardslide";

    Ref<GameObject> target; // the panel, switched off and on for each verdict
    Ref<Text> display;      // the big value: degrees, metres or "–"
    Ref<Text> trickname;    // the trick name line
    AudioClipRef lvlOne;    // reward sounds for One ... Five; an empty one plays nothing
    AudioClipRef lvlTwo;
    AudioClipRef lvlThree;
    AudioClipRef lvlFour;
    AudioClipRef lvlFive;

    Ref<PlayerMainController> player; // the current rider (run time)
    Ref<AudioSource> fxAudio;         // the audio source on this object, taken before the first frame

    void Start() override;

    // Subscribed to each bound rider's OnLand: `rotation` in degrees (a multiple of 180), the height unused.
    void AcitvateOnAir(int rotation, float airHeight);
    // Subscribed to each bound rider's OnGrindFinish: the grind's length in metres.
    void ActivateOnGrind(float distance);
    // Plays the clip of that level from the start, cutting off a reward still playing.
    void PlayPositiveAudioFeedback(Intensity intensity);
    // Subscribed to OnNewController: follows the new rider.
    void UpdateTarget(PlayerMainController* newTarget);

    // The levels of the reward sounds: by the landed spin (degrees), by the grind length (metres).
    static Intensity AirIntensity(int64_t degrees);
    static Intensity GrindIntensity(float metres);
    // The texts of the big value: "540°" / "–", "12.3m" / "–".
    static std::string DegreesText(int64_t degrees);
    static std::string MetresText(float metres);

private:
    void BindLanding(PlayerMainController* rider);
    void BindGrind(PlayerMainController* rider);
    void Show(const std::string& value, const std::string& name);

    // Landings and grinds are bound separately: a new target's landings, the latest rider's grinds.
    RiderBinding landingRiders_;
    RiderBinding grindRiders_;
};

} // namespace kt
