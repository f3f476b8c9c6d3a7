/*
 * Turns a tween's progress into a fraction of its way by evaluating one formula per ease code.
 * ApplyEase clamps the progress, settles both ends exactly and then picks the formula, with small
 * helpers for the power, bounce and punch curves. The lower functions translate between codes,
 * enum members and names. They rely on the codes running without gaps from 0 to kEaseCount - 1, so
 * a new ease needs its enum member, the count, a switch case, a name and an entry in the KT_ENUM
 * list.
 */
#include "engine/tween/Ease.h"

#include "engine/scene/Reflect.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace kt {

namespace {

constexpr double kPi = std::numbers::pi;

// Plain repeated multiplication, enough for the small whole exponents used here; n = 0 gives 1.
double Power(double t, int n) {
    double r = 1.0;
    for (int i = 0; i < n; ++i)
        r *= t;
    return r;
}

// The power family: In, Out and InOut of t^n.
double PowerIn(double t, int n) { return Power(t, n); }
// The In curve turned by half a turn: for n = 2 and t = 0.25 it gives 1 - 0.75^2 = 0.4375.
double PowerOut(double t, int n) { return 1.0 - Power(1.0 - t, n); }
double PowerInOut(double t, int n) {
    return t < 0.5 ? Power(2.0, n - 1) * Power(t, n) : 1.0 - Power(2.0 - 2.0 * t, n) / 2.0;
}

double BounceOut(double t) {
    constexpr double n = 7.5625;
    constexpr double d = 2.75;
    if (t < 1.0 / d) return n * t * t;
    if (t < 2.0 / d) {
        t -= 1.5 / d;
        return n * t * t + 0.75;
    }
    if (t < 2.5 / d) {
        t -= 2.25 / d;
        return n * t * t + 0.9375;
    }
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}

constexpr double kBack = 1.70158;
constexpr double kBackInOut = kBack * 1.525;

// The one maximum of sin(7 pi t) e^(-4t) on 0..1, by which the punch is divided so that it peaks at 1.
double PunchPeak() {
    // The slope is zero where tan(7 pi t) = 7 pi / 4, and atan picks the first such point, before
    // the decay has lowered the swings. The peak, about 0.764, is computed on the first call and
    // kept.
    static const double peak = [] {
        const double at = std::atan(7.0 * kPi / 4.0) / (7.0 * kPi);
        return std::sin(7.0 * kPi * at) * std::exp(-4.0 * at);
    }();
    return peak;
}

// Indexed by ease code, so the order must follow the enum. A missing name would compile and leave
// an empty entry at the end.
constexpr std::array<std::string_view, kEaseCount> kNames = {
    "InQuad",    "OutQuad",    "InOutQuad",  "InCubic",      "OutCubic",    "InOutCubic", "InQuart",
    "OutQuart",  "InOutQuart", "InQuint",    "OutQuint",     "InOutQuint",  "InSine",     "OutSine",
    "InOutSine", "InExpo",     "OutExpo",    "InOutExpo",    "InCirc",      "OutCirc",    "InOutCirc",
    "Linear",    "Spring",     "InBounce",   "OutBounce",    "InOutBounce", "InBack",     "OutBack",
    "InOutBack", "InElastic",  "OutElastic", "InOutElastic", "Punch"};

} // namespace

double ApplyEase(Ease ease, double t) {
    t = std::clamp(t, 0.0, 1.0);
    // The ends are exact whatever the formulas give there (sin(7 pi) is not 0 in floating point, the
    // exponential curves stop 2^-10 short of their ends), so that a tween ends on its end value.
    if (t == 0.0) return 0.0;
    // Punch returns to its start, so its end is 0 where the other curves have 1.
    if (t == 1.0) return ease == Ease::Punch ? 0.0 : 1.0;
    switch (ease) {
    case Ease::InQuad: return PowerIn(t, 2);
    case Ease::OutQuad: return PowerOut(t, 2);
    case Ease::InOutQuad: return PowerInOut(t, 2);
    case Ease::InCubic: return PowerIn(t, 3);
    case Ease::OutCubic: return PowerOut(t, 3);
    case Ease::InOutCubic: return PowerInOut(t, 3);
    case Ease::InQuart: return PowerIn(t, 4);
    case Ease::OutQuart: return PowerOut(t, 4);
    case Ease::InOutQuart: return PowerInOut(t, 4);
    case Ease::InQuint: return PowerIn(t, 5);
    case Ease::OutQuint: return PowerOut(t, 5);
    case Ease::InOutQuint: return PowerInOut(t, 5);
    case Ease::InSine: return 1.0 - std::cos(kPi * t / 2.0);
    case Ease::OutSine: return std::sin(kPi * t / 2.0);
    case Ease::InOutSine: return (1.0 - std::cos(kPi * t)) / 2.0;
    case Ease::InExpo: return std::exp2(10.0 * t - 10.0);
    case Ease::OutExpo: return 1.0 - std::exp2(-10.0 * t);
    // At t = 0.5 both halves give 0.5, since the exponent is 0 there.
    case Ease::InOutExpo:
        return t < 0.5 ? std::exp2(20.0 * t - 10.0) / 2.0 : (2.0 - std::exp2(10.0 - 20.0 * t)) / 2.0;
    case Ease::InCirc: return 1.0 - std::sqrt(1.0 - t * t);
    case Ease::OutCirc: return std::sqrt(1.0 - (t - 1.0) * (t - 1.0));
    case Ease::InOutCirc:
        return t < 0.5 ? (1.0 - std::sqrt(1.0 - 4.0 * t * t)) / 2.0
                       : (1.0 + std::sqrt(1.0 - (2.0 - 2.0 * t) * (2.0 - 2.0 * t))) / 2.0;
    case Ease::Linear: return t;
    case Ease::Spring: return 1.0 - (1.0 - t) * std::exp(-6.0 * t) * std::cos(5.0 * kPi * t);
    // In is Out played backwards and upside down, so the small hops come first.
    case Ease::InBounce: return 1.0 - BounceOut(1.0 - t);
    case Ease::OutBounce: return BounceOut(t);
    case Ease::InOutBounce:
        return t < 0.5 ? (1.0 - BounceOut(1.0 - 2.0 * t)) / 2.0 : (1.0 + BounceOut(2.0 * t - 1.0)) / 2.0;
    // Dips below 0 before rising: t = 0.5 gives about 0.338 - 0.425 = -0.088.
    case Ease::InBack: return (kBack + 1.0) * t * t * t - kBack * t * t;
    case Ease::OutBack: {
        const double u = t - 1.0;
        return 1.0 + (kBack + 1.0) * u * u * u + kBack * u * u;
    }
    case Ease::InOutBack: {
        const double u = 2.0 * t;
        if (t < 0.5) return u * u * ((kBackInOut + 1.0) * u - kBackInOut) / 2.0;
        const double v = u - 2.0;
        return (v * v * ((kBackInOut + 1.0) * v + kBackInOut) + 2.0) / 2.0;
    }
    case Ease::InElastic:
        return -std::exp2(10.0 * t - 10.0) * std::sin((10.0 * t - 10.75) * (2.0 * kPi / 3.0));
    case Ease::OutElastic:
        return std::exp2(-10.0 * t) * std::sin((10.0 * t - 0.75) * (2.0 * kPi / 3.0)) + 1.0;
    // Both halves share one sine, whose phase makes it -1 at t = 0.5; each half then gives 0.5 and
    // the curve has no jump.
    case Ease::InOutElastic: {
        const double s = std::sin((20.0 * t - 11.125) * (2.0 * kPi / 4.5));
        return t < 0.5 ? -std::exp2(20.0 * t - 10.0) * s / 2.0 : std::exp2(10.0 - 20.0 * t) * s / 2.0 + 1.0;
    }
    case Ease::Punch:
        // sin(7 pi) is not exactly 0 in floating point; the ends are set exactly.
        if (t == 0.0 || t == 1.0) return 0.0;
        return std::sin(7.0 * kPi * t) * std::exp(-4.0 * t) / PunchPeak();
    }
    // Reached only by a value that is not a declared member, which then plays linear.
    return t;
}

std::optional<Ease> EaseFromCode(int code) {
    if (code < 0 || code >= kEaseCount) return std::nullopt;
    return static_cast<Ease>(code);
}

std::string_view EaseName(Ease ease) {
    const int code = EaseCode(ease);
    // An Ease cast from a number past the table gives "?" instead of reading outside it.
    return code >= 0 && code < kEaseCount ? kNames[static_cast<size_t>(code)] : std::string_view("?");
}

KT_ENUM(Ease, {"InQuad", 0}, {"OutQuad", 1}, {"InOutQuad", 2}, {"InCubic", 3}, {"OutCubic", 4},
        {"InOutCubic", 5}, {"InQuart", 6}, {"OutQuart", 7}, {"InOutQuart", 8}, {"InQuint", 9},
        {"OutQuint", 10}, {"InOutQuint", 11}, {"InSine", 12}, {"OutSine", 13}, {"InOutSine", 14},
        {"InExpo", 15}, {"OutExpo", 16}, {"InOutExpo", 17}, {"InCirc", 18}, {"OutCirc", 19},
        {"InOutCirc", 20}, {"Linear", 21}, {"Spring", 22}, {"InBounce", 23}, {"OutBounce", 24},
        {"InOutBounce", 25}, {"InBack", 26}, {"OutBack", 27}, {"InOutBack", 28}, {"InElastic", 29},
        {"OutElastic", 30}, {"InOutElastic", 31}, {"Punch", 32})

} // namespace kt
