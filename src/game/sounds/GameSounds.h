// The game's sounds, all synthesised: the rider's loops and one-shots, the five reward chimes, the
// menu's move, confirm and back, the tutorial's notice and confirmation, and the background music, registered
// by name into the audio system's clip library.
//
// The app calls `RegisterGameSounds` once at start-up, before the first scene plays. The short clips
// (48 kHz mono) are synthesised there, each from a fixed seed, so every run sounds the same; the music
// tracks are registered as streams and synthesised chunk by chunk only while a source plays them. The
// loops ("Rolling", "WheelSpin", "Grind") are cross-faded into themselves and join without a click; the
// music tracks are endless and repeat their arrangement seamlessly. Scenes and components name the
// clips by the constants below (docs/audio.md lists them with what they sound like).
#pragma once

#include "engine/audio/AudioClipLibrary.h"
#include "engine/core/Result.h"

#include <string_view>
#include <vector>

namespace kt {

class AudioSystem;

namespace sounds {
inline constexpr std::string_view kRolling = "Rolling";     // loop: wheels rolling on concrete
inline constexpr std::string_view kWheelSpin = "WheelSpin"; // loop: free-spinning wheels in the air
inline constexpr std::string_view kGrind = "Grind";         // loop: the board scraping a rail or coping
inline constexpr std::string_view kLand = "Land";           // one-shot: wheels back on the ground
inline constexpr std::string_view kTakeOff = "TakeOff";     // one-shot: the tail popping the board up
inline constexpr std::string_view kCrash = "Crash";         // one-shot: a bail, the board clattering away
inline constexpr std::string_view kReward[5] = {"Reward1", "Reward2", "Reward3", "Reward4", "Reward5"};
inline constexpr std::string_view kMenuMove = "MenuMove";               // one-shot: the selection steps on
inline constexpr std::string_view kMenuConfirm = "MenuConfirm";         // one-shot: a control is clicked
inline constexpr std::string_view kMenuBack = "MenuBack";               // one-shot: a page is left
inline constexpr std::string_view kTutorialNotice = "TutorialNotice";   // one-shot: a new lesson
inline constexpr std::string_view kTutorialConfirm = "TutorialConfirm"; // one-shot: a lesson done
inline constexpr std::string_view kMusic[2] = {"Music1", "Music2"};     // streamed, endless

// Frames per second of every game sound.
inline constexpr int kSampleRate = 48000;
} // namespace sounds

// Synthesises the short clips and registers them with the music streams.
Status RegisterGameSounds(AudioClipLibrary& clips);
Status RegisterGameSounds(AudioSystem& audio);

// The mono samples of one short clip (the loops and one-shots, the rewards); empty for another name.
std::vector<float> SynthesiseGameSound(std::string_view name);
// The stream of a music track ("Music1", "Music2": stereo); empty for another name.
AudioStreamFactory GameMusic(std::string_view name);
// Whether a short clip is meant to loop.
bool IsGameSoundLoop(std::string_view name);

} // namespace kt
