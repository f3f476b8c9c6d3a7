/*
 * Tells whether boxes, spheres, capsules and single triangles touch, and where a ray or segment
 * first hits them. The factories place a shape in world space; Overlap, OverlapTriangle and
 * RaycastShape then pick a test by kind. Round shapes reduce to the distance from a point or
 * segment, compared with a radius, while boxes are handled in their own frame or by separating
 * axes. Distances are compared squared, and touching counts as overlap. No state is kept, so calls
 * need no order.
 */
#include "engine/physics/ConvexShape.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kt {

namespace {

// Below this a direction or an edge counts as zero (squared lengths, m²).
constexpr float kTinySquared = 1e-12f;

float LengthSquared(const glm::vec3& v) { return glm::dot(v, v); }

// Projects p onto the line and clamps to the ends. A segment of 1 µm or less counts as the point
// a, which keeps the division away from zero. With a at 0, b at 4 and p at 6 on one line, t is 24
// / 16 = 1.5, clamped to 1, which gives b.
glm::vec3 ClosestPointOnSegment(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 ab = b - a;
    const float lengthSq = LengthSquared(ab);
    if (lengthSq <= kTinySquared) return a;
    const float t = std::clamp(glm::dot(p - a, ab) / lengthSq, 0.0f, 1.0f);
    return a + ab * t;
}

// Squared distance between segments p1q1 and p2q2 (Ericson, Real-Time Collision Detection 5.1.9).
float SegmentSegmentDistanceSq(const glm::vec3& p1, const glm::vec3& q1, const glm::vec3& p2,
                               const glm::vec3& q2) {
    const glm::vec3 d1 = q1 - p1;
    const glm::vec3 d2 = q2 - p2;
    const glm::vec3 r = p1 - p2;
    const float a = glm::dot(d1, d1);
    const float e = glm::dot(d2, d2);
    const float f = glm::dot(d2, r);
    float s = 0.0f;
    float t = 0.0f;
    // a and e are squared lengths and divisors further down, so segments that shrink to points are
    // split off first: both, then the first alone, then the second alone.
    if (a <= kTinySquared && e <= kTinySquared) return glm::dot(r, r);
    if (a <= kTinySquared) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= kTinySquared) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = glm::dot(d1, d2);
            const float denom = a * e - b * b;
            // A zero denom means parallel lines, where no s is nearer than another. s then starts
            // at 0 and the steps below settle t, and s again if t leaves its range.
            s = denom > 0.0f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // Clamping t alone is not enough: s was found for the unclamped t, so once t is pinned
            // to an end of the second segment, s is solved again for that end.
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    return LengthSquared((p1 + d1 * s) - (p2 + d2 * t));
}

// Closest point of a triangle to p (Ericson 5.1.5); the triangle is not degenerate.
glm::vec3 ClosestPointOnTriangle(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b,
                                 const glm::vec3& c) {
    const glm::vec3 ab = b - a;
    const glm::vec3 ac = c - a;
    const glm::vec3 ap = p - a;
    const float d1 = glm::dot(ab, ap);
    const float d2 = glm::dot(ac, ap);
    // The tests go by region: corners and edges first, each returning at once. The interior at the
    // end has no test of its own and relies on the other six having been ruled out.
    if (d1 <= 0.0f && d2 <= 0.0f) return a;
    const glm::vec3 bp = p - b;
    const float d3 = glm::dot(ab, bp);
    const float d4 = glm::dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) return b;
    // vc, and vb and va below, are proportional to the weights of c, b and a at p's projection.
    // Zero or less means the projection lies on or beyond the opposite edge.
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return a + ab * (d1 / (d1 - d3));
    const glm::vec3 cp = p - c;
    const float d5 = glm::dot(ab, cp);
    const float d6 = glm::dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && d4 - d3 >= 0.0f && d5 - d6 >= 0.0f)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // Dividing by the sum turns vb and vc into the shares of b and c; a's share is what remains to
    // 1.
    const float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// Whether segment pq passes through the (non-degenerate) triangle abc.
bool SegmentCrossesTriangle(const glm::vec3& p, const glm::vec3& q, const glm::vec3& a, const glm::vec3& b,
                            const glm::vec3& c, const glm::vec3& n) {
    const float dp = glm::dot(n, p - a);
    const float dq = glm::dot(n, q - a);
    // n need not be unit, as only signs and the ratio of dp and dq matter: dp = 2, dq = -1 crosses
    // at 2/3. dp == dq includes a segment lying in the plane, where the ratio would be 0 / 0;
    // CapsuleTriangle covers that case with its distance tests.
    if ((dp > 0.0f && dq > 0.0f) || (dp < 0.0f && dq < 0.0f) || dp == dq) return false;
    const glm::vec3 x = p + (q - p) * (dp / (dp - dq));
    return glm::dot(glm::cross(b - a, x - a), n) >= 0.0f && glm::dot(glm::cross(c - b, x - b), n) >= 0.0f &&
           glm::dot(glm::cross(a - c, x - c), n) >= 0.0f;
}

// A point in a box's frame, clamped into the box.
glm::vec3 ClampToBox(const glm::vec3& local, const glm::vec3& half) { return glm::clamp(local, -half, half); }

glm::vec3 ToBoxFrame(const ConvexShape& box, const glm::vec3& world) {
    return glm::transpose(box.axes) * (world - box.center);
}

// Slab test: enter to exit is the fraction of the segment inside the slabs seen so far. With half
// 1, p.x = -3 and q.x = 1, the x slab leaves 0.5 to 1. Starting from 0 to 1 makes a segment wholly
// inside count too.
bool SegmentCrossesBox(const glm::vec3& p, const glm::vec3& q, const glm::vec3& half) {
    const glm::vec3 d = q - p;
    float enter = 0.0f;
    float exit = 1.0f;
    for (int i = 0; i < 3; ++i) {
        // Nearly parallel to this slab: instead of dividing by almost zero, the segment is taken
        // as outside for its whole length or not limited by this axis.
        if (std::fabs(d[i]) < 1e-12f) {
            if (p[i] < -half[i] || p[i] > half[i]) return false;
            continue;
        }
        float t1 = (-half[i] - p[i]) / d[i];
        float t2 = (half[i] - p[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        enter = std::max(enter, t1);
        exit = std::min(exit, t2);
        if (enter > exit) return false;
    }
    return true;
}

bool SphereSphere(const glm::vec3& a, float ra, const glm::vec3& b, float rb) {
    const float r = ra + rb;
    return LengthSquared(a - b) <= r * r;
}

// The clamped point is the box's nearest point to the centre. A centre inside the box is its own
// nearest point, so the distance is zero and they overlap.
bool SphereBox(const glm::vec3& center, float radius, const ConvexShape& box) {
    const glm::vec3 local = ToBoxFrame(box, center);
    return LengthSquared(local - ClampToBox(local, box.halfExtents)) <= radius * radius;
}

bool SphereCapsule(const glm::vec3& center, float radius, const ConvexShape& capsule) {
    const glm::vec3 closest = ClosestPointOnSegment(center, capsule.segmentStart(), capsule.segmentEnd());
    return SphereSphere(center, radius, closest, capsule.radius);
}

bool CapsuleCapsule(const ConvexShape& a, const ConvexShape& b) {
    const float r = a.radius + b.radius;
    return SegmentSegmentDistanceSq(a.segmentStart(), a.segmentEnd(), b.segmentStart(), b.segmentEnd()) <=
           r * r;
}

// Segment to box: zero if it passes through; otherwise the nearest of its ends to the box, or of it to
// one of the box's twelve edges (the closest points of a segment and a box are one of these).
bool CapsuleBox(const ConvexShape& capsule, const ConvexShape& box) {
    const glm::vec3 p = ToBoxFrame(box, capsule.segmentStart());
    const glm::vec3 q = ToBoxFrame(box, capsule.segmentEnd());
    const glm::vec3& h = box.halfExtents;
    // This has to be tested separately: a segment can pierce two opposite faces through their
    // middles with both ends outside and every edge farther away than the radius.
    if (SegmentCrossesBox(p, q, h)) return true;
    const float r2 = capsule.radius * capsule.radius;
    if (LengthSquared(p - ClampToBox(p, h)) <= r2 || LengthSquared(q - ClampToBox(q, h)) <= r2) return true;
    for (int axis = 0; axis < 3; ++axis) {
        const int u = (axis + 1) % 3;
        const int v = (axis + 2) % 3;
        // The two bits of corner choose the sides on u and v, which gives the four edges parallel
        // to axis.
        for (int corner = 0; corner < 4; ++corner) {
            glm::vec3 e0;
            e0[axis] = -h[axis];
            e0[u] = (corner & 1) ? h[u] : -h[u];
            e0[v] = (corner & 2) ? h[v] : -h[v];
            glm::vec3 e1 = e0;
            e1[axis] = h[axis];
            if (SegmentSegmentDistanceSq(p, q, e0, e1) <= r2) return true;
        }
    }
    return false;
}

// Separating axes for two boxes (Ericson 4.4.1); the epsilon keeps near-parallel edge pairs from
// producing a false separating axis.
bool BoxBox(const ConvexShape& a, const ConvexShape& b) {
    constexpr float kEpsilon = 1e-6f;
    float r[3][3];
    float absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // r holds the cosines between a's axes and b's, which expresses b's axes in a's frame;
            // t below is the offset between the centres in that same frame.
            r[i][j] = glm::dot(a.axes[i], b.axes[j]);
            absR[i][j] = std::fabs(r[i][j]) + kEpsilon;
        }
    const glm::vec3 d = b.center - a.center;
    const float t[3] = {glm::dot(d, a.axes[0]), glm::dot(d, a.axes[1]), glm::dot(d, a.axes[2])};
    const glm::vec3& ea = a.halfExtents;
    const glm::vec3& eb = b.halfExtents;
    // On each axis the distance between centres is compared with the sum of the projected half
    // sizes, and one gap proves the boxes apart. Aligned boxes with half extents 0.5 and centres
    // 1.2 apart on x fail here, as 1.2 exceeds about 0.5 + 0.5.
    for (int i = 0; i < 3; ++i) {
        const float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (std::fabs(t[i]) > ea[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        if (std::fabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > ra + eb[j]) return false;
    }
    // Face axes alone miss boxes that pass each other edge to edge, so the cross products of their
    // edges are tried too. These are not normalised, which scales both sides of the comparison
    // alike.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            const float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            const float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            if (std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb) return false;
        }
    }
    return true;
}

// Separating axes for a box and a triangle (Akenine-Möller): the box's three axes, the triangle's
// normal and the nine cross products of their edges.
bool BoxTriangle(const ConvexShape& box, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                 const glm::vec3& normal) {
    const glm::vec3 v[3] = {ToBoxFrame(box, a), ToBoxFrame(box, b), ToBoxFrame(box, c)};
    const glm::vec3& h = box.halfExtents;
    for (int i = 0; i < 3; ++i) {
        const float lo = std::min({v[0][i], v[1][i], v[2][i]});
        const float hi = std::max({v[0][i], v[1][i], v[2][i]});
        if (lo > h[i] || hi < -h[i]) return false;
    }
    const glm::vec3 n = glm::transpose(box.axes) * normal;
    const float planeDistance = glm::dot(n, v[0]);
    // The whole triangle projects to one value on its own normal, so the box reaches its plane
    // only if that value is within the box's projected half size. The length of n scales both
    // sides.
    if (std::fabs(planeDistance) > glm::dot(h, glm::abs(n))) return false;
    const glm::vec3 edges[3] = {v[1] - v[0], v[2] - v[1], v[0] - v[2]};
    for (const glm::vec3& e : edges) {
        for (int i = 0; i < 3; ++i) {
            glm::vec3 unit(0.0f);
            unit[i] = 1.0f;
            const glm::vec3 axis = glm::cross(unit, e);
            const float p0 = glm::dot(v[0], axis);
            const float p1 = glm::dot(v[1], axis);
            const float p2 = glm::dot(v[2], axis);
            const float radius = glm::dot(h, glm::abs(axis));
            // When e is parallel to the box axis, the cross product is zero and so are all four
            // values; the strict comparisons then report no gap.
            if (std::min({p0, p1, p2}) > radius || std::max({p0, p1, p2}) < -radius) return false;
        }
    }
    return true;
}

bool SphereTriangle(const glm::vec3& center, float radius, const glm::vec3& a, const glm::vec3& b,
                    const glm::vec3& c) {
    return LengthSquared(center - ClosestPointOnTriangle(center, a, b, c)) <= radius * radius;
}

bool CapsuleTriangle(const ConvexShape& capsule, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                     const glm::vec3& n) {
    const glm::vec3 p = capsule.segmentStart();
    const glm::vec3 q = capsule.segmentEnd();
    // A segment can cross a large triangle far from its edges and with both ends far from its
    // face. Without a crossing, the nearest pair involves an end of the segment or an edge of the
    // triangle.
    if (SegmentCrossesTriangle(p, q, a, b, c, n)) return true;
    const float r2 = capsule.radius * capsule.radius;
    return LengthSquared(p - ClosestPointOnTriangle(p, a, b, c)) <= r2 ||
           LengthSquared(q - ClosestPointOnTriangle(q, a, b, c)) <= r2 ||
           SegmentSegmentDistanceSq(p, q, a, b) <= r2 || SegmentSegmentDistanceSq(p, q, b, c) <= r2 ||
           SegmentSegmentDistanceSq(p, q, c, a) <= r2;
}

// Entry distance of a ray into a sphere the ray starts outside of; negative when it misses. The
// discriminant comes from the ray's closest approach and the near root from c / q, so that grazing
// and distant rays keep their precision (Haines et al., Ray Tracing Gems 7).
float RaySphere(const glm::vec3& origin, const glm::vec3& direction, const glm::vec3& center, float radius) {
    const glm::vec3 oc = origin - center;
    const float b = glm::dot(oc, direction);
    // direction must be unit length. From outside, a ray that is not getting closer to the centre
    // cannot enter.
    if (b >= 0.0f) return -1.0f;
    const glm::vec3 closest = oc - direction * b;
    const float discriminant = radius * radius - glm::dot(closest, closest);
    if (discriminant < 0.0f) return -1.0f;
    const float c = glm::dot(oc, oc) - radius * radius;
    // The roots multiply to c, so dividing c by the far root gives the near one. From 5 m away,
    // aimed at the centre of a sphere of radius 1: b = -5, c = 24, and 24 / (5 + 1) = 4.
    return c / (-b + std::sqrt(discriminant));
}

bool RayBox(const ConvexShape& box, const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
            float& distance, glm::vec3& normal) {
    const glm::vec3 o = ToBoxFrame(box, origin);
    const glm::vec3 d = glm::transpose(box.axes) * direction;
    const glm::vec3& h = box.halfExtents;
    if (std::fabs(o.x) <= h.x && std::fabs(o.y) <= h.y && std::fabs(o.z) <= h.z) return false;
    float enter = -INFINITY;
    float exit = INFINITY;
    int enterAxis = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < -h[i] || o[i] > h[i]) return false;
            continue;
        }
        float t1 = (-h[i] - o[i]) / d[i];
        float t2 = (h[i] - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        // The ray is in the box only once it has entered every slab, so the latest entry counts
        // and its axis names the face hit. On a tie the lower axis wins.
        if (t1 > enter) {
            enter = t1;
            enterAxis = i;
        }
        exit = std::min(exit, t2);
    }
    // The origin is outside, so a negative enter means that the box lies behind it.
    if (enterAxis < 0 || enter > exit || enter < 0.0f || enter > maxDistance) return false;
    distance = enter;
    // A ray running along the positive axis meets the low face, so the normal opposes the ray's
    // component on that axis.
    normal = box.axes[enterAxis] * (d[enterAxis] > 0.0f ? -1.0f : 1.0f);
    return true;
}

bool RayCapsule(const ConvexShape& capsule, const glm::vec3& origin, const glm::vec3& direction,
                float maxDistance, float& distance, glm::vec3& normal) {
    const glm::vec3 pa = capsule.segmentStart();
    const glm::vec3 pb = capsule.segmentEnd();
    const float r = capsule.radius;
    if (LengthSquared(origin - ClosestPointOnSegment(origin, pa, pb)) <= r * r) return false;
    // The capsule is the union of its side and its two end spheres; the ray starts outside all of them,
    // so it enters the capsule where it first enters one of them.
    float best = INFINITY;
    glm::vec3 bestNormal(0.0f);
    for (const glm::vec3& end : {pa, pb}) {
        const float t = RaySphere(origin, direction, end, r);
        if (t >= 0.0f && t < best) {
            best = t;
            bestNormal = (origin + direction * t - end) / r;
        }
    }
    const glm::vec3 axis = capsule.axes[capsule.axis];
    const float length = 2.0f * capsule.halfSegment;
    // With the axis component removed, the side becomes a ray against a circle, that is, an
    // infinite cylinder until along is checked. along is counted from pa, so segmentEnd must lie
    // at pa + axis * length.
    if (length > 0.0f) {
        const glm::vec3 oa = origin - pa;
        const glm::vec3 oPerp = oa - axis * glm::dot(oa, axis);
        const glm::vec3 dPerp = direction - axis * glm::dot(direction, axis);
        const float a = glm::dot(dPerp, dPerp);
        const float b = glm::dot(oPerp, dPerp);
        const float c = glm::dot(oPerp, oPerp) - r * r;
        // Outside the side and closing in on the axis; the same precise form as for spheres.
        if (a > kTinySquared && b < 0.0f && c > 0.0f) {
            const glm::vec3 closest = oPerp - dPerp * (b / a);
            const float discriminant = a * (r * r - glm::dot(closest, closest));
            if (discriminant >= 0.0f) {
                const float t = c / (-b + std::sqrt(discriminant));
                const float along = glm::dot(oa + direction * t, axis);
                // Beyond the segment's ends the cylinder is not part of the capsule, and only the
                // end spheres count.
                if (t >= 0.0f && t < best && along >= 0.0f && along <= length) {
                    best = t;
                    bestNormal = glm::normalize(oPerp + dPerp * t);
                }
            }
        }
    }
    if (best > maxDistance) return false;
    distance = best;
    normal = bestNormal;
    return true;
}

} // namespace

ConvexShape ConvexShape::Box(glm::vec3 center, glm::quat rotation, glm::vec3 halfExtents) {
    ConvexShape s;
    s.kind = Kind::Box;
    s.center = center;
    // rotation must be a unit quaternion: the columns become the box's axes, and ToBoxFrame uses
    // the transpose as the inverse.
    s.axes = glm::mat3_cast(rotation);
    s.halfExtents = halfExtents;
    return s;
}

ConvexShape ConvexShape::Sphere(glm::vec3 center, float radius) {
    ConvexShape s;
    s.kind = Kind::Sphere;
    s.center = center;
    s.radius = radius;
    return s;
}

ConvexShape ConvexShape::Capsule(glm::vec3 center, glm::quat rotation, int axis, float radius,
                                 float halfSegment) {
    ConvexShape s;
    s.kind = Kind::Capsule;
    s.center = center;
    s.axes = glm::mat3_cast(rotation);
    // axis later indexes the columns of axes, so other values are pulled into range.
    s.axis = std::clamp(axis, 0, 2);
    s.radius = radius;
    s.halfSegment = halfSegment;
    return s;
}

// reach is the half size along each world axis. For a box it sums what each of its axes
// contributes: half extents of 1 turned 45 degrees about y reach 0.71 + 0.71 = 1.41 on x and z,
// and 1 on y.
Bounds ConvexShape::bounds() const {
    glm::vec3 reach(radius);
    switch (kind) {
    case Kind::Box:
        reach = glm::abs(axes[0]) * halfExtents.x + glm::abs(axes[1]) * halfExtents.y +
                glm::abs(axes[2]) * halfExtents.z;
        break;
    case Kind::Sphere: break;
    case Kind::Capsule: reach += glm::abs(axes[axis]) * halfSegment; break;
    }
    return {center - reach, center + reach};
}

// Each pair of kinds has a single test; the mirrored cases swap the arguments, so the order of a
// and b does not choose a different algorithm.
bool Overlap(const ConvexShape& a, const ConvexShape& b) {
    using K = ConvexShape::Kind;
    switch (a.kind) {
    case K::Sphere:
        switch (b.kind) {
        case K::Sphere: return SphereSphere(a.center, a.radius, b.center, b.radius);
        case K::Box: return SphereBox(a.center, a.radius, b);
        case K::Capsule: return SphereCapsule(a.center, a.radius, b);
        }
        break;
    case K::Box:
        switch (b.kind) {
        case K::Sphere: return SphereBox(b.center, b.radius, a);
        case K::Box: return BoxBox(a, b);
        case K::Capsule: return CapsuleBox(b, a);
        }
        break;
    case K::Capsule:
        switch (b.kind) {
        case K::Sphere: return SphereCapsule(b.center, b.radius, a);
        case K::Box: return CapsuleBox(a, b);
        case K::Capsule: return CapsuleCapsule(a, b);
        }
        break;
    }
    return false;
}

bool OverlapTriangle(const ConvexShape& shape, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    const glm::vec3 n = glm::cross(b - a, c - a);
    // The tests below need a triangle with a usable normal. |n| is twice the area, so the limit is
    // 1e-12 m² on that.
    if (LengthSquared(n) <= kTinySquared * kTinySquared) return false; // no area: nothing to touch
    switch (shape.kind) {
    case ConvexShape::Kind::Box: return BoxTriangle(shape, a, b, c, n);
    case ConvexShape::Kind::Sphere: return SphereTriangle(shape.center, shape.radius, a, b, c);
    case ConvexShape::Kind::Capsule: return CapsuleTriangle(shape, a, b, c, n);
    }
    return false;
}

// direction must be unit length for distance to be in metres. A ray starting in or on the shape
// reports no hit, and distance and normal are written only on a hit.
bool RaycastShape(const ConvexShape& shape, const glm::vec3& origin, const glm::vec3& direction,
                  float maxDistance, float& distance, glm::vec3& normal) {
    switch (shape.kind) {
    case ConvexShape::Kind::Box: return RayBox(shape, origin, direction, maxDistance, distance, normal);
    case ConvexShape::Kind::Sphere: {
        if (LengthSquared(origin - shape.center) <= shape.radius * shape.radius) return false;
        const float t = RaySphere(origin, direction, shape.center, shape.radius);
        if (t < 0.0f || t > maxDistance) return false;
        distance = t;
        normal = (origin + direction * t - shape.center) / shape.radius;
        return true;
    }
    case ConvexShape::Kind::Capsule:
        return RayCapsule(shape, origin, direction, maxDistance, distance, normal);
    }
    return false;
}

bool RaycastTriangle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& a, const glm::vec3& b,
                     const glm::vec3& c, float& fraction, glm::vec3& normal) {
    const glm::vec3 n = glm::cross(b - a, c - a);
    // Distances to the plane measured from a vertex, not from the origin, so that a triangle far from
    // the origin keeps its precision.
    const float da = glm::dot(n, from - a);
    const float db = glm::dot(n, to - a);
    // Both ends must lie strictly on opposite sides; an end exactly on the plane is no hit.
    // Starting 3 above and ending 1 below gives t = 3 / 4.
    if (da == 0.0f || db == 0.0f || (da > 0.0f) == (db > 0.0f)) return false;
    const float t = da / (da - db);
    // fraction is an input too: only a hit nearer than the one it holds is taken, so one variable
    // can be carried through many triangles.
    if (!(t < fraction)) return false;
    const glm::vec3 x = from + (to - from) * t;
    // Each product below is one corner's share of x times |n|², so a share may fall to -0.0001.
    // This keeps rounding from losing a segment that passes through an edge shared by two
    // triangles.
    const float tolerance = -1e-4f * LengthSquared(n);
    if (glm::dot(glm::cross(a - x, b - x), n) < tolerance ||
        glm::dot(glm::cross(b - x, c - x), n) < tolerance ||
        glm::dot(glm::cross(c - x, a - x), n) < tolerance)
        return false;
    fraction = t;
    // The normal faces the side that from is on, whatever the triangle's winding.
    normal = glm::normalize(da > 0.0f ? n : -n);
    return true;
}

} // namespace kt
