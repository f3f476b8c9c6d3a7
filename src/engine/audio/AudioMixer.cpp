/*
 * Keeps one volume per group name in a map and answers 1 for a name never set.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace kt {

void AudioMixer::SetGroupVolume(std::string_view group, float volume) {
    // NaN and infinity become 1, while 1.5 becomes 1 and -0.2 becomes 0.
    const float v = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    if (auto it = volumes_.find(group); it != volumes_.end())
        it->second = v;
    else
        volumes_.emplace(std::string(group), v);
}

float AudioMixer::GroupVolume(std::string_view group) const {
    const auto it = volumes_.find(group);
    return it == volumes_.end() ? 1.0f : it->second;
}

} // namespace kt
