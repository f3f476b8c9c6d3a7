/*
 * Turns play time into clip time and samples a track's rotation or position there. Each sampler
 * asks Segment for the two neighbouring keys and a raw blend, puts the blend through Ease and then
 * interpolates; where both indices are equal it returns that key's value unchanged.
 */
#include "engine/animation/AnimationClip.h"

#include "engine/math/Math.h"

#include <algorithm>

namespace kt {

namespace {

// The segment of `keys` around `t`: indices a <= b and the blend 0..1 between them.
template <class Key> void Segment(const std::vector<Key>& keys, float t, size_t& a, size_t& b, float& blend) {
    if (t <= keys.front().time) {
        a = b = 0;
        blend = 0.0f;
        return;
    }
    if (t >= keys.back().time) {
        a = b = keys.size() - 1;
        blend = 0.0f;
        return;
    }
    // Here t lies strictly between the first and last key times, so the first key later than t
    // exists and has a predecessor. With keys at 0, 1 and 3 and t = 1.5, b is 2, a is 1 and the
    // blend is 0.25.
    const auto after = std::upper_bound(keys.begin(), keys.end(), t,
                                        [](float time, const Key& key) { return time < key.time; });
    b = static_cast<size_t>(after - keys.begin());
    a = b - 1;
    const float span = keys[b].time - keys[a].time;
    blend = span > 0.0f ? (t - keys[a].time) / span : 1.0f;
}

float Ease(AnimationClip::Interpolation mode, float u) {
    return mode == AnimationClip::Interpolation::Smooth ? u * u * (3.0f - 2.0f * u) : u;
}

} // namespace

float AnimationClip::ClipTime(float seconds, bool looping) const {
    if (looping) return Repeat(seconds, length);
    return Clamp(seconds, 0.0f, length);
}

glm::quat AnimationClip::SampleRotation(const Track& track, float t) const {
    size_t a = 0, b = 0;
    float u = 0.0f;
    Segment(track.rotation, t, a, b, u);
    if (a == b) return track.rotation[a].value;
    return SlerpUnclamped(track.rotation[a].value, track.rotation[b].value, Ease(interpolation, u));
}

glm::vec3 AnimationClip::SamplePosition(const Track& track, float t) const {
    size_t a = 0, b = 0;
    float u = 0.0f;
    Segment(track.position, t, a, b, u);
    if (a == b) return track.position[a].value;
    return kt::Lerp(track.position[a].value, track.position[b].value, Ease(interpolation, u));
}

} // namespace kt
