// Vector, quaternion and scalar helpers shared by the whole simulation.
//
// The world frame is left-handed: x right, y up, z forward. Rotations are unit quaternions and `q * v`
// rotates v; a rotation's forward, up and right are q * kForward, q * kUp and q * kRight. A positive
// angle about an axis follows the usual quaternion formula, which in this frame means a positive turn
// about up swings forward towards right, and a positive turn about right pitches forward down.
// Angles in this interface are degrees. Free functions with no state; safe from any thread.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cfloat>
#include <numbers>

namespace kt {

inline constexpr glm::vec3 kForward{0.0f, 0.0f, 1.0f};
inline constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr glm::vec3 kRight{1.0f, 0.0f, 0.0f};
inline constexpr float kDeg2Rad = std::numbers::pi_v<float> / 180.0f;
inline constexpr float kRad2Deg = 180.0f / std::numbers::pi_v<float>;

// ---- Scalars ----------------------------------------------------------------------------------------

constexpr float Clamp(float value, float lo, float hi) { return value < lo ? lo : (value > hi ? hi : value); }
constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }
constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
constexpr float Lerp(float a, float b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }

// Where v lies between a and b, clamped to 0..1; 0 when the range is empty.
constexpr float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }

// Steps current towards target by at most maxDelta, landing on target exactly once within reach.
constexpr float MoveTowards(float current, float target, float maxDelta) {
    const float delta = target - current;
    if ((delta < 0.0f ? -delta : delta) <= maxDelta) return target;
    return current + (delta < 0.0f ? -maxDelta : maxDelta);
}

// Equal within a relative tolerance of 1e-6, or an absolute one of 8 float epsilons near zero.
constexpr bool Approximately(float a, float b) {
    const float absA = a < 0.0f ? -a : a;
    const float absB = b < 0.0f ? -b : b;
    const float diff = a - b < 0.0f ? b - a : a - b;
    const float relative = 1e-6f * (absA > absB ? absA : absB);
    return diff < (relative > 8.0f * FLT_EPSILON ? relative : 8.0f * FLT_EPSILON);
}

// t wrapped into 0..length (length > 0).
float Repeat(float t, float length);
// Shortest signed difference from angle a to angle b, in (-180, 180].
float DeltaAngle(float a, float b);
// MoveTowards for angles: takes the short way round and lands on target (not target + 360k).
float MoveTowardsAngle(float current, float target, float maxDelta);

// Round half to even: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -3.5 -> -4. Independent of the FPU rounding mode.
float RoundHalfToEven(float v);
// RoundHalfToEven as an int; v must lie within the int range.
int RoundToInt(float v);

// ---- Vectors ----------------------------------------------------------------------------------------

// v / |v|, or zero when |v| <= 1e-5 (too short to carry a direction).
glm::vec3 Normalize(glm::vec3 v);
// Unsigned angle 0..180; 0 when either vector is too short (product of squared lengths below 1e-15).
float Angle(glm::vec3 a, glm::vec3 b);
// Angle with the sign of dot(axis, cross(from, to)); positive when the sign is zero.
float SignedAngle(glm::vec3 from, glm::vec3 to, glm::vec3 axis);
// v without its component along n (n need not be unit). A zero normal leaves v unchanged.
glm::vec3 ProjectOnPlane(glm::vec3 v, glm::vec3 n);
// The component of v along onto (onto need not be unit). Projecting onto a zero vector gives zero.
glm::vec3 Project(glm::vec3 v, glm::vec3 onto);
glm::vec3 Lerp(glm::vec3 a, glm::vec3 b, float t);
// Steps current along the line to target by at most maxDelta metres, landing on target exactly.
glm::vec3 MoveTowards(glm::vec3 current, glm::vec3 target, float maxDelta);

// Makes normal unit and tangent unit and perpendicular to it, in place.
// A zero normal becomes kRight. A tangent that is zero or parallel to the normal becomes the part of
// kForward perpendicular to the normal, or of kUp when the normal lies within ~25 degrees of the z axis
// (|normal.z| >= 0.9); the choice is fixed so that the same input always gives the same frame.
void OrthoNormalize(glm::vec3& normal, glm::vec3& tangent);

// ---- Rotations --------------------------------------------------------------------------------------

// Rotation by degrees about axis (normalised here); identity for a zero axis.
glm::quat AngleAxis(float degrees, glm::vec3 axis);
// Shortest-arc rotation taking the direction of from to the direction of to; identity if either is zero.
// Opposite directions turn 180 degrees about the axis perpendicular to from that is nearest to kUp
// (nearest to kRight when from lies within ~25 degrees of vertical), so a turn-around is a yaw wherever
// possible.
glm::quat FromToRotation(glm::vec3 from, glm::vec3 to);
// The rotation whose forward is forward and whose up lies in the plane of forward and up, on up's side.
// Zero forward gives identity; an up that is zero or parallel to forward gives FromToRotation(kForward,
// forward), the smallest turn that still points forward correctly.
glm::quat LookRotation(glm::vec3 forward, glm::vec3 up = kUp);

// Degrees, applied about z (roll) first, then x (pitch), then y (yaw): q = qy * qx * qz.
glm::quat Euler(float x, float y, float z);
glm::quat Euler(glm::vec3 degrees);
// The inverse of Euler, each angle in [0, 360). At pitch +-90 degrees yaw and roll are one freedom; the
// roll is then reported as 0.
glm::vec3 EulerAngles(glm::quat q);

float QuatDot(glm::quat a, glm::quat b);
// Angle between two rotations in degrees, 0..180; 0 when |dot| > 1 - 1e-6, below float noise.
float QuatAngle(glm::quat a, glm::quat b);
// Spherical interpolation along the shorter arc; normalised. Slerp clamps t to 0..1.
glm::quat Slerp(glm::quat a, glm::quat b, float t);
glm::quat SlerpUnclamped(glm::quat a, glm::quat b, float t);
// Turns from towards to by at most maxDegrees; returns to itself once within reach.
glm::quat RotateTowards(glm::quat from, glm::quat to, float maxDegrees);

} // namespace kt
