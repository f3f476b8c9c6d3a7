// Spline shapes shared by the spline tests and benchmarks.
#pragma once

#include "engine/spline/Spline.h"

#include <cmath>
#include <vector>

namespace kt::splineshapes {

// A bowl's coping: 20 unevenly spaced points (0.3 to 1.7 m apart) round half an ellipse, 6 by 4 m,
// rising and falling a little.
inline std::vector<SplinePoint> Coping20() {
    std::vector<SplinePoint> points;
    for (int i = 0; i < 20; ++i) {
        const float f = (static_cast<float>(i) + 0.4f * std::sin(2.3f * static_cast<float>(i))) / 19.0f;
        const float a = 3.4f * f;
        points.push_back(
            {{6.0f * std::cos(a), 0.3f * std::sin(1.7f * static_cast<float>(i)), 4.0f * std::sin(a)}});
    }
    return points;
}

} // namespace kt::splineshapes
