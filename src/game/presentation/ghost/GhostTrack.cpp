/*
 * Finds the frame for a given time by binary search and checks that a track's tables fit together.
 * The search relies on the stamp order that Problem checks, and PosesOf on the pose count it
 * checks.
 */
#include "game/presentation/ghost/GhostTrack.h"

#include <algorithm>

namespace kt {

namespace {
// Stamps are sums of the same frame times on both sides; the margin only absorbs a last-bit rounding
// of a clock that was summed in another order.
constexpr double kMargin = 1e-9;
// A lasting object, because the two name getters return it by reference.
const std::string kUnknown = "?";
} // namespace

long long GhostTrack::At(double t) const {
    if (frames.empty()) return -1;
    const double last = frames.back().time;
    const double lastStep = frames.size() > 1 ? last - frames[frames.size() - 2].time : 0.0;
    if (t > last + lastStep + kMargin) return -1;
    const auto after = std::upper_bound(frames.begin(), frames.end(), t + kMargin,
                                        [](double value, const GhostFrame& f) { return value < f.time; });
    if (after == frames.begin()) return 0;
    return static_cast<long long>(after - frames.begin()) - 1;
}

std::string GhostTrack::Problem() const {
    if (poses.size() != frames.size() * partCount())
        return "the track holds " + std::to_string(poses.size()) + " part poses for " +
               std::to_string(frames.size()) + " frames of " + std::to_string(partCount()) + " parts";
    for (size_t i = 0; i < frames.size(); ++i) {
        const GhostFrame& f = frames[i];
        if (f.state >= stateNames.size() || f.grounding >= groundingNames.size())
            return "frame " + std::to_string(i) + " names a state outside the track's tables";
        // The negated comparison also catches a NaN in either stamp; equal stamps pass.
        if (i > 0 && !(f.time >= frames[i - 1].time))
            return "frame " + std::to_string(i) + " is stamped before the frame ahead of it";
    }
    return {};
}

const std::string& GhostTrack::StateName(const GhostFrame& f) const {
    return f.state < stateNames.size() ? stateNames[f.state] : kUnknown;
}

const std::string& GhostTrack::GroundingName(const GhostFrame& f) const {
    return f.grounding < groundingNames.size() ? groundingNames[f.grounding] : kUnknown;
}

} // namespace kt
