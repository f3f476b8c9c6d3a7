// Ease curves: how a tween's progress through one pass (0..1 of its duration) becomes the fraction of
// the way from its start value to its end value.
//
// Every curve f has exactly f(0) = 0 and f(1) = 1, except `Punch`, which is exactly 0 at both ends
// (see below); the ends are set exactly whatever the rounding inside a formula. Some
// leave 0..1 on the way (back, elastic, spring overshoot; punch swings both sides), so values are
// interpolated without clamping. The members' numbers are the ease codes that data and the
// hashtable-style tweens use (0..32); `EaseFromCode` maps a code from data, refusing unknown ones.
//
// The standard curves (t is the progress):
//   Quad/Cubic/Quart/Quint (power n = 2..5)  In: t^n   Out: 1 - (1-t)^n
//                                            InOut: t < 1/2 ? 2^(n-1) t^n : 1 - (2 - 2t)^n / 2
//   Sine     In: 1 - cos(pi t / 2)   Out: sin(pi t / 2)   InOut: (1 - cos(pi t)) / 2
//   Expo     In: 2^(10t - 10)   Out: 1 - 2^(-10t)
//            InOut: t < 1/2 ? 2^(20t - 10) / 2 : (2 - 2^(10 - 20t)) / 2
//   Circ     In: 1 - sqrt(1 - t^2)   Out: sqrt(1 - (t-1)^2)
//            InOut: t < 1/2 ? (1 - sqrt(1 - 4t^2)) / 2 : (1 + sqrt(1 - (2 - 2t)^2)) / 2
//   Linear   t
//   Bounce   Out: four parabolic hops of 7.5625 (t - c)^2 + h over [0, 1/2.75), [1/2.75, 2/2.75),
//            [2/2.75, 2.5/2.75), [2.5/2.75, 1] with c = 0, 1.5/2.75, 2.25/2.75, 2.625/2.75 and
//            h = 0, 0.75, 0.9375, 0.984375.   In: 1 - Out(1 - t).
//            InOut: t < 1/2 ? (1 - Out(1 - 2t)) / 2 : (1 + Out(2t - 1)) / 2
//   Back     s = 1.70158 (a 10 % overshoot)   In: (s+1) t^3 - s t^2   Out: 1 + (s+1)(t-1)^3 + s (t-1)^2
//            InOut, with r = 1.525 s: t < 1/2 ? (2t)^2 ((r+1) 2t - r) / 2
//                                            : ((2t-2)^2 ((r+1)(2t-2) + r) + 2) / 2
//   Elastic  period 0.3, amplitude 1     In: -2^(10t - 10) sin((10t - 10.75) 2pi/3)
//            Out: 2^(-10t) sin((10t - 0.75) 2pi/3) + 1
//            InOut (period 0.45): t < 1/2 ? -2^(20t - 10) sin((20t - 11.125) 2pi/4.5) / 2
//                                         : 2^(10 - 20t) sin((20t - 11.125) 2pi/4.5) / 2 + 1
//
// The two of our own:
//   Spring   f(t) = 1 - (1 - t) e^(-6t) cos(5 pi t)
//            Shoots past the end value (f(0.2) = 1.241), swings back under it (f(0.4) = 0.946) and
//            settles onto it in a damped swing (f(0.6) = 1.011, f(0.8) = 0.998); f(1) = 1 exactly.
//   Punch    f(t) = sin(7 pi t) e^(-4t) / m,   m = sin(7 pi t*) e^(-4 t*),   t* = atan(7 pi / 4) / (7 pi)
//            The value leaves the start towards the end value, reaches it at t* (0.0633, the one
//            maximum: f(t*) = 1), swings to the other side and back in seven half-swings that die
//            away, and is exactly 0 at t = 0 and t = 1: a punch ends where it began, and the
//            "end value" is the punch's amplitude.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kt {

enum class Ease : uint8_t {
    InQuad = 0,
    OutQuad = 1,
    InOutQuad = 2,
    InCubic = 3,
    OutCubic = 4,
    InOutCubic = 5,
    InQuart = 6,
    OutQuart = 7,
    InOutQuart = 8,
    InQuint = 9,
    OutQuint = 10,
    InOutQuint = 11,
    InSine = 12,
    OutSine = 13,
    InOutSine = 14,
    InExpo = 15,
    OutExpo = 16,
    InOutExpo = 17,
    InCirc = 18,
    OutCirc = 19,
    InOutCirc = 20,
    Linear = 21,
    Spring = 22,
    InBounce = 23,
    OutBounce = 24,
    InOutBounce = 25,
    InBack = 26,
    OutBack = 27,
    InOutBack = 28,
    InElastic = 29,
    OutElastic = 30,
    InOutElastic = 31,
    Punch = 32,
};

inline constexpr int kEaseCount = 33;
// The ease of a tween that names none: gentle, no overshoot.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// The curve at progress t; t is clamped to 0..1 first.
double ApplyEase(Ease ease, double t);

// The ease with this code, or nullopt for a code outside 0..32.
std::optional<Ease> EaseFromCode(int code);
constexpr int EaseCode(Ease ease) { return static_cast<int>(ease); }
// The member's name ("OutBack").
std::string_view EaseName(Ease ease);

} // namespace kt
