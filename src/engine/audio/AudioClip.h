// A reference to a sound by name.
//
// Sounds are made by the audio back end (synthesised, not loaded from files); the simulation only
// names them. In data a reference is a string.
#pragma once

#include <string>

namespace kt {

struct AudioClipRef {
    static constexpr bool kNamedInData = true;
    std::string name;

    bool IsEmpty() const { return name.empty(); }
    friend bool operator==(const AudioClipRef&, const AudioClipRef&) = default;
};

} // namespace kt
