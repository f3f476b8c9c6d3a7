#include "engine/math/Math.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <limits>

namespace kt {

namespace {

// Below this length a vector has no usable direction.
constexpr float kMinDirectionLength = 1e-5f;
// Dot products of unit quaternions closer to 1 than this are float noise: treat as the same rotation.
constexpr float kSameRotationDot = 1.0f - 1e-6f;

// The part of preferred perpendicular to the unit vector n, normalised; when preferred is nearly parallel
// to n, the part of fallback instead. The caller picks a fallback that cannot be parallel at the same time.
glm::vec3 PerpendicularTowards(glm::vec3 n, glm::vec3 preferred, glm::vec3 fallback) {
    const glm::vec3 base = std::fabs(glm::dot(n, preferred)) < 0.9f ? preferred : fallback;
    return glm::normalize(base - n * glm::dot(base, n));
}

} // namespace

float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }

float DeltaAngle(float a, float b) {
    float delta = Repeat(b - a, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

float RoundHalfToEven(float v) {
    // v - trunc(v) is exact in float, so a tie is detected exactly; halving a tie is exact too.
    if (std::fabs(v - std::trunc(v)) == 0.5f) return 2.0f * std::round(v * 0.5f);
    return std::round(v);
}

int RoundToInt(float v) { return static_cast<int>(RoundHalfToEven(v)); }

glm::vec3 Normalize(glm::vec3 v) {
    const float length = glm::length(v);
    return length > kMinDirectionLength ? v / length : glm::vec3(0.0f);
}

float Angle(glm::vec3 a, glm::vec3 b) {
    const float product = glm::dot(a, a) * glm::dot(b, b);
    if (product < 1e-15f) return 0.0f;
    // Rounding can push the cosine of (anti)parallel vectors just past +-1, where acos is NaN.
    return std::acos(Clamp(glm::dot(a, b) / std::sqrt(product), -1.0f, 1.0f)) * kRad2Deg;
}

float SignedAngle(glm::vec3 from, glm::vec3 to, glm::vec3 axis) {
    const float angle = Angle(from, to);
    return glm::dot(axis, glm::cross(from, to)) < 0.0f ? -angle : angle;
}

glm::vec3 ProjectOnPlane(glm::vec3 v, glm::vec3 n) {
    const float nn = glm::dot(n, n);
    if (nn < std::numeric_limits<float>::denorm_min()) return v;
    return v - n * (glm::dot(v, n) / nn);
}

glm::vec3 Project(glm::vec3 v, glm::vec3 onto) {
    const float oo = glm::dot(onto, onto);
    if (oo < std::numeric_limits<float>::denorm_min()) return glm::vec3(0.0f);
    return onto * (glm::dot(v, onto) / oo);
}

glm::vec3 Lerp(glm::vec3 a, glm::vec3 b, float t) { return a + (b - a) * Clamp01(t); }

glm::vec3 MoveTowards(glm::vec3 current, glm::vec3 target, float maxDelta) {
    const glm::vec3 delta = target - current;
    const float distance = glm::length(delta);
    if (distance == 0.0f || distance <= maxDelta) return target;
    return current + delta * (maxDelta / distance);
}

void OrthoNormalize(glm::vec3& normal, glm::vec3& tangent) {
    normal = Normalize(normal);
    if (normal == glm::vec3(0.0f)) normal = kRight;
    tangent = Normalize(tangent);
    tangent = Normalize(tangent - normal * glm::dot(tangent, normal));
    if (tangent == glm::vec3(0.0f)) tangent = PerpendicularTowards(normal, kForward, kUp);
}

glm::quat AngleAxis(float degrees, glm::vec3 axis) {
    // No turn is exactly the identity; skipping the trigonometry matters to Euler(0, y, 0), which the
    // rider builds every tick.
    if (degrees == 0.0f) return glm::identity<glm::quat>();
    const glm::vec3 unit = Normalize(axis);
    if (unit == glm::vec3(0.0f)) return glm::identity<glm::quat>();
    return glm::angleAxis(degrees * kDeg2Rad, unit);
}

glm::quat FromToRotation(glm::vec3 from, glm::vec3 to) {
    if (Normalize(from) == glm::vec3(0.0f) || Normalize(to) == glm::vec3(0.0f))
        return glm::identity<glm::quat>();
    // In double: near opposite directions the half vector is a small difference of two unit vectors, and in
    // float the rounding of their lengths alone would tilt the result by ~1e-7 / |a + b|.
    const glm::dvec3 a = glm::normalize(glm::dvec3(from));
    const glm::dvec3 b = glm::normalize(glm::dvec3(to));
    const glm::dvec3 half = a + b;
    const double halfLength = glm::length(half);
    if (halfLength < 1e-9) {
        // Opposite (closer than float directions can resolve): every perpendicular axis is a shortest arc.
        const glm::vec3 axis = PerpendicularTowards(glm::vec3(a), kUp, kRight);
        return glm::quat(0.0f, axis.x, axis.y, axis.z);
    }
    // Rotating a by twice its angle to the half vector h lands on b: q = (a . h, a x h).
    const glm::dvec3 h = half / halfLength;
    const glm::dvec3 axis = glm::cross(a, h);
    return glm::normalize(glm::quat(glm::dquat(glm::dot(a, h), axis.x, axis.y, axis.z)));
}

glm::quat LookRotation(glm::vec3 forward, glm::vec3 up) {
    const glm::vec3 f = Normalize(forward);
    if (f == glm::vec3(0.0f)) return glm::identity<glm::quat>();
    glm::vec3 u = Normalize(up);
    u = Normalize(u - f * glm::dot(u, f));
    if (u == glm::vec3(0.0f)) return FromToRotation(kForward, f);
    // Columns are where the rotation sends kRight, kUp and kForward. right = up x forward makes the
    // determinant +1 (a rotation, not a mirror): for forward (0,0,1), up (0,1,0) it is (1,0,0).
    const glm::vec3 r = glm::cross(u, f);
    // quat_cast picks the largest of w, x, y, z to divide by, so it stays accurate near 180-degree turns.
    return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

glm::quat Euler(float x, float y, float z) {
    // A turn about y alone (steering, every tick) skips the two identity factors: multiplying by an
    // exact identity changes no bit, so the result is the same.
    if (x == 0.0f && z == 0.0f) return AngleAxis(y, kUp);
    return AngleAxis(y, kUp) * AngleAxis(x, kRight) * AngleAxis(z, kForward);
}

glm::quat Euler(glm::vec3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

glm::vec3 EulerAngles(glm::quat q) {
    // Work in double from the float quaternion: the matrix is then exact to ~1e-16 and the only error
    // left is the final rounding to float, even close to the poles.
    glm::dquat d(q);
    const double norm = glm::length(d);
    if (norm == 0.0) return glm::vec3(0.0f);
    d /= norm;
    const glm::dmat3 m = glm::mat3_cast(d); // m[column][row]

    // For M = Ry(y) Rx(x) Rz(z) the middle row is (cos x sin z, cos x cos z, -sin x) and the last column
    // (cos x sin y, -sin x, cos x cos y).
    const double cosX = std::hypot(m[0][1], m[1][1]);
    const double x = std::atan2(-m[2][1], cosX);
    double y = 0.0;
    double z = 0.0;
    // With exact double input the regular formulas stay accurate down to cos x ~ 1e-8; below that the
    // pole formula's error (of order cos x) is the smaller one.
    if (cosX > 1e-8) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // At the pole only y - z (or y + z) is defined; put it all in y. First column is (cos y, 0, -sin y).
        y = std::atan2(-m[0][2], m[0][0]);
    }

    const auto wrap = [](double radians) {
        double degrees = std::fmod(radians * (180.0 / std::numbers::pi), 360.0);
        if (degrees < 0.0) degrees += 360.0;
        const float result = static_cast<float>(degrees) + 0.0f; // + 0 turns -0 into 0
        return result >= 360.0f ? 0.0f : result;                 // 359.99999999 may round up to 360
    };
    return {wrap(x), wrap(y), wrap(z)};
}

float QuatDot(glm::quat a, glm::quat b) { return glm::dot(a, b); }

float QuatAngle(glm::quat a, glm::quat b) {
    const float d = std::fabs(QuatDot(a, b));
    if (d > kSameRotationDot) return 0.0f;
    return 2.0f * std::acos(std::fmin(d, 1.0f)) * kRad2Deg;
}

glm::quat Slerp(glm::quat a, glm::quat b, float t) { return SlerpUnclamped(a, b, Clamp01(t)); }

glm::quat SlerpUnclamped(glm::quat a, glm::quat b, float t) {
    float d = QuatDot(a, b);
    // q and -q are the same rotation; interpolating towards the one in a's hemisphere takes the short way.
    if (d < 0.0f) {
        b = -b;
        d = -d;
    }
    if (d > kSameRotationDot) return glm::normalize(a * (1.0f - t) + b * t);
    const float theta = std::acos(d);
    const float sinTheta = std::sin(theta);
    const float wa = std::sin((1.0f - t) * theta) / sinTheta;
    const float wb = std::sin(t * theta) / sinTheta;
    return glm::normalize(a * wa + b * wb);
}

glm::quat RotateTowards(glm::quat from, glm::quat to, float maxDegrees) {
    const float angle = QuatAngle(from, to);
    if (angle == 0.0f) return to;
    const float t = maxDegrees / angle;
    // Within reach: hand back the target itself, not a re-normalised copy a rounding step away.
    if (t >= 1.0f) return to;
    return SlerpUnclamped(from, to, t);
}

} // namespace kt
