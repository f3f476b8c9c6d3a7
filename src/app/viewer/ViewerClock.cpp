#include "app/viewer/ViewerClock.h"

#include <algorithm>
#include <cmath>

namespace kt {

namespace {
// Frames of 1/60 s at 1x owe exactly their dt; this absorbs the rounding of sums of such times.
constexpr double kEpsilon = 1e-9;
} // namespace

void ViewerClock::Pass(double realSeconds) {
    if (paused_ || realSeconds <= 0.0) return;
    owed_ = std::min(owed_ + realSeconds * speed_, kMaxOwedSeconds);
}

bool ViewerClock::TakeFrame(double dt) {
    if (paused_ || owed_ + kEpsilon < dt) return false;
    owed_ = std::max(0.0, owed_ - dt);
    return true;
}

void ViewerClock::SetPaused(bool paused) {
    paused_ = paused;
    Reset();
}

void ViewerClock::SetSpeed(double speed) {
    speed_ = *std::min_element(kSpeeds.begin(), kSpeeds.end(), [speed](double a, double b) {
        return std::abs(a - speed) < std::abs(b - speed);
    });
}

void ViewerClock::NextSpeed() {
    const auto at = std::find(kSpeeds.begin(), kSpeeds.end(), speed_);
    speed_ = (at == kSpeeds.end() || at + 1 == kSpeeds.end()) ? kSpeeds.front() : *(at + 1);
}

} // namespace kt
