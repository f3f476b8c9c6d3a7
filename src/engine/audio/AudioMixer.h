// Volumes of groups of sound sources ("Music", "Effects"): a player's volume settings in one place.
//
// Every AudioSource names its `group`; the audio system plays it at the source's own volume times its
// group's volume. A group nobody has set plays at 1. An engine service with no device of its own, so
// the settings page can set volumes in headless runs too (they are kept and heard by nobody).
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace kt {

class EngineContext;

class AudioMixer {
public:
    static constexpr std::string_view kMusic = "Music";
    static constexpr std::string_view kEffects = "Effects";

    AudioMixer() = default;
    explicit AudioMixer(EngineContext&) {}

    // Clamped to 0..1; not a finite number: 1.
    void SetGroupVolume(std::string_view group, float volume);
    // 1 for a group never set.
    float GroupVolume(std::string_view group) const;

private:
    std::map<std::string, float, std::less<>> volumes_;
};

} // namespace kt
