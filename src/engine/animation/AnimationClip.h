// Animation clips: a reference by name, and the keyframed data it names.
//
// The simulation only passes clips around by name (`AnimationClipRef`; a string in data). The data
// of a clip (content/animation/clips/NAME.json, loaded once by AnimationLibrary) is a length, a loop
// flag and, per bone, keys of local rotation and local position. Bone paths are relative to the
// object of the animator that plays the clip ("Model/Hips/Spine") and never name that object itself,
// so a clip can only move bones, never the animated object. A bone with no rotation (or position)
// keys keeps its bind value on that channel. Sampling is read-only and allocates nothing.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace kt {

struct AnimationClipRef {
    static constexpr bool kNamedInData = true;
    std::string name;

    bool IsEmpty() const { return name.empty(); }
    friend bool operator==(const AnimationClipRef&, const AnimationClipRef&) = default;
};

class AnimationClip {
public:
    // Linear: positions lerp and rotations slerp between keys. Smooth: the same, eased in and out of
    // each key (a Hermite segment with zero tangents), for poses that should settle rather than snap.
    enum class Interpolation { Linear, Smooth };

    struct RotationKey {
        float time;
        glm::quat value;
    };
    struct PositionKey {
        float time;
        glm::vec3 value;
    };
    struct Track {
        std::string path;                  // bone path relative to the animator's object
        std::vector<RotationKey> rotation; // by increasing time; empty: rotation not animated
        std::vector<PositionKey> position; // by increasing time; empty: position not animated
    };

    std::string name;
    float length = 1.0f; // seconds, > 0
    bool loop = false;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<Track> tracks;

    // Clip time for `seconds` of play: wrapped into 0..length when looping, else clamped to it.
    float ClipTime(float seconds, bool looping) const;
    // Values at clip time `t`, held constant before the first and after the last key. The track must
    // have keys on that channel.
    glm::quat SampleRotation(const Track& track, float t) const;
    glm::vec3 SamplePosition(const Track& track, float t) const;
};

} // namespace kt
