// A scalar curve over time: keyframes joined by cubic Hermite segments.
//
// Used for tuning that varies with a parameter (speed over time, pitch over slope, volume over
// distance). Keys are kept sorted by time; keys at equal times keep the order they were added in, so a
// pair of them makes a jump. Evaluation is pure and cheap (a binary search and one cubic); a curve is
// built while loading and only read during the simulation.
#pragma once

#include <cstddef>
#include <vector>

namespace kt {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    // Slopes in value per second arriving at and leaving the key. An infinite slope on either side of a
    // segment makes it stepped: it holds the earlier key's value until the later key's time.
    float inTangent = 0.0f;
    float outTangent = 0.0f;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // 0 with no keys; clamped to the first and last key's value outside their times. Where two keys
    // share a time the later one applies at and after that time.
    float Evaluate(float t) const;
    // Inserts after any key with the same time.
    void AddKey(Keyframe key);

    const std::vector<Keyframe>& keys() const { return keys_; }
    std::size_t length() const { return keys_.size(); }

    // v from t0 to t1 (flat tangents).
    static AnimationCurve Constant(float t0, float t1, float v);
    // A straight line through (t0, v0) and (t1, v1); with t0 == t1 the tangents are flat and the curve
    // jumps from v0 to v1 there.
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // From v0 to v1 with flat tangents at both ends (smoothstep-shaped).
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

private:
    std::vector<Keyframe> keys_;
};

} // namespace kt
