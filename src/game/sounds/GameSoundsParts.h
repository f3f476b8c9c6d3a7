// The recipes behind GameSounds.h, one file per family: the ride's sounds (GameSounds_Ride.cpp), the
// reward chimes (GameSounds_Rewards.cpp) and the music (GameMusic.cpp). Internal to src/game/sounds.
#pragma once

#include "game/sounds/GameSounds.h"

#include <cstddef>
#include <vector>

namespace kt::sounds {

constexpr size_t Frames(double seconds) { return static_cast<size_t>(seconds * kSampleRate + 0.5); }

std::vector<float> SynthesiseRolling();
std::vector<float> SynthesiseWheelSpin();
std::vector<float> SynthesiseGrind();
std::vector<float> SynthesiseLand();
std::vector<float> SynthesiseTakeOff();
std::vector<float> SynthesiseCrash();
// level 1..5
std::vector<float> SynthesiseReward(int level);
std::vector<float> SynthesiseMenuMove();
std::vector<float> SynthesiseMenuConfirm();
std::vector<float> SynthesiseMenuBack();
std::vector<float> SynthesiseTutorialNotice();
std::vector<float> SynthesiseTutorialConfirm();

AudioStreamFactory LofiTrack();
AudioStreamFactory PunkTrack();

} // namespace kt::sounds
