// A reference to an animation clip by name.
//
// Clips (keyframed local rotations and positions of bones) are content that the presentation loads;
// the simulation only passes their names around, so a reference is its name. In data it is a string.
#pragma once

#include <string>

namespace kt {

struct AnimationClipRef {
    static constexpr bool kNamedInData = true;
    std::string name;

    bool IsEmpty() const { return name.empty(); }
    friend bool operator==(const AnimationClipRef&, const AnimationClipRef&) = default;
};

} // namespace kt
