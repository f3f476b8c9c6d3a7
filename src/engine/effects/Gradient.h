// A colour gradient: a few colour keys (alpha included) over 0..1, blended linearly between them.
//
// Used by the effects for colour over a particle's life. Keys need not be sorted; evaluation scans
// them (gradients hold a handful of keys) and is pure. In data:
//     {"keys": [{"time": 0, "color": "#FFD040FF"}, {"time": 1, "color": "#FF400000"}]}
#pragma once

#include "engine/math/Color.h"

#include <vector>

namespace kt {

struct GradientKey {
    float time = 0.0f; // 0..1
    Color color = Color::White;
};

struct Gradient {
    std::vector<GradientKey> keys;

    // White with no keys; the first or last key's colour outside their times. Where two keys share a
    // time, the later one in the list applies from that time on.
    Color Evaluate(float t) const;
    bool empty() const { return keys.empty(); }
};

// Channel-wise product (a tint).
constexpr Color Multiply(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

} // namespace kt
