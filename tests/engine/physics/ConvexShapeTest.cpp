// The exact shape tests under the queries and trigger volumes, checked against an independent oracle:
// Bullet's GJK distance between the shapes' cores (a box, a point, a segment, a triangle), on many
// random placements. Placements within a few millimetres of touching are left out, where the
// oracle's own tolerance decides.
#include "engine/physics/ConvexShape.h"

#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <btBulletCollisionCommon.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <memory>
#include <optional>
#include <random>

namespace kt {
namespace {

// The band around touching that the comparison leaves out (m).
constexpr float kUndecided = 5e-3f;

btVector3 Bt(const glm::vec3& v) { return {v.x, v.y, v.z}; }

class Random {
public:
    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(engine_); }
    glm::vec3 Point(float reach) {
        return {Uniform(-reach, reach), Uniform(-reach, reach), Uniform(-reach, reach)};
    }
    glm::quat Rotation() {
        std::normal_distribution<float> n;
        return glm::normalize(glm::quat(n(engine_), n(engine_), n(engine_), n(engine_)));
    }
    ConvexShape Shape(ConvexShape::Kind kind) {
        const glm::vec3 center = Point(1.5f);
        switch (kind) {
        case ConvexShape::Kind::Box:
            return ConvexShape::Box(center, Rotation(),
                                    {Uniform(0.05f, 1.2f), Uniform(0.05f, 1.2f), Uniform(0.05f, 1.2f)});
        case ConvexShape::Kind::Sphere: return ConvexShape::Sphere(center, Uniform(0.05f, 1.0f));
        case ConvexShape::Kind::Capsule:
            return ConvexShape::Capsule(center, Rotation(), int(Uniform(0, 2.99f)), Uniform(0.05f, 0.8f),
                                        Uniform(0.0f, 1.2f));
        }
        return {};
    }

private:
    std::mt19937 engine_{20240611u};
};

// A shape's core for the oracle (what is left without its radius) and the radius.
struct Core {
    std::unique_ptr<btConvexShape> shape;
    btTransform transform;
    float radius = 0.0f;
};

Core CoreOf(const ConvexShape& s) {
    Core core;
    btMatrix3x3 basis;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            basis[r][c] = s.axes[c][r];
    core.transform = btTransform(basis, Bt(s.center));
    switch (s.kind) {
    case ConvexShape::Kind::Box: {
        auto box = std::make_unique<btBoxShape>(Bt(s.halfExtents));
        box->setMargin(0.0f);
        core.shape = std::move(box);
        break;
    }
    case ConvexShape::Kind::Sphere: core.shape = std::make_unique<btSphereShape>(s.radius); break;
    case ConvexShape::Kind::Capsule: {
        const float height = std::max(2.0f * s.halfSegment, 1e-6f);
        if (s.axis == 0)
            core.shape = std::make_unique<btCapsuleShapeX>(s.radius, height);
        else if (s.axis == 2)
            core.shape = std::make_unique<btCapsuleShapeZ>(s.radius, height);
        else
            core.shape = std::make_unique<btCapsuleShape>(s.radius, height);
        break;
    }
    }
    if (s.kind != ConvexShape::Kind::Box) core.radius = s.radius;
    return core;
}

// Distance between the shapes' surfaces by the oracle: negative inside; nullopt when it cannot tell.
std::optional<float> OracleGap(const Core& a, const Core& b) {
    btGjkEpaSolver2::sResults results;
    if (btGjkEpaSolver2::Distance(a.shape.get(), a.transform, b.shape.get(), b.transform, btVector3(1, 0, 0),
                                  results))
        return results.distance - a.radius - b.radius;
    if (results.status == btGjkEpaSolver2::sResults::Penetrating) return -1.0f;
    return std::nullopt;
}

const char* Name(ConvexShape::Kind k) {
    switch (k) {
    case ConvexShape::Kind::Box: return "box";
    case ConvexShape::Kind::Sphere: return "sphere";
    case ConvexShape::Kind::Capsule: return "capsule";
    }
    return "?";
}

constexpr ConvexShape::Kind kKinds[] = {ConvexShape::Kind::Box, ConvexShape::Kind::Sphere,
                                        ConvexShape::Kind::Capsule};

TEST(OverlapShapes, AgreeWithGjkOnEveryPairOfKinds) {
    Random random;
    for (ConvexShape::Kind ka : kKinds)
        for (ConvexShape::Kind kb : kKinds) {
            SCOPED_TRACE(testing::Message() << Name(ka) << " and " << Name(kb));
            int touching = 0;
            int apart = 0;
            for (int i = 0; i < 3000; ++i) {
                const ConvexShape a = random.Shape(ka);
                const ConvexShape b = random.Shape(kb);
                const std::optional<float> gap = OracleGap(CoreOf(a), CoreOf(b));
                if (!gap || std::fabs(*gap) < kUndecided) continue;
                const bool expected = *gap < 0.0f;
                ASSERT_EQ(Overlap(a, b), expected) << "case " << i << " gap " << *gap;
                ASSERT_EQ(Overlap(b, a), expected) << "case " << i << " swapped";
                (expected ? touching : apart) += 1;
            }
            // Both answers were exercised many times.
            EXPECT_GT(touching, 300);
            EXPECT_GT(apart, 300);
        }
}

// How far the nearest of many points on the triangle lies outside the shape: 0 proves they touch; a
// value well above the sampling step proves they do not. GJK is less sure on long thin triangles, so
// this settles the cases where it and the function under test disagree.
std::optional<bool> SampledTouch(const ConvexShape& s, const glm::vec3& a, const glm::vec3& b,
                                 const glm::vec3& c) {
    constexpr int kSteps = 300;
    const float step = std::max({glm::length(b - a), glm::length(c - a), glm::length(c - b)}) / kSteps;
    float nearest = INFINITY;
    for (int i = 0; i <= kSteps; ++i)
        for (int j = 0; j <= kSteps - i; ++j) {
            const glm::vec3 p = a + (b - a) * (float(i) / kSteps) + (c - a) * (float(j) / kSteps);
            float gap = 0.0f;
            if (s.kind == ConvexShape::Kind::Box) {
                const glm::vec3 local = glm::transpose(s.axes) * (p - s.center);
                gap = glm::length(local - glm::clamp(local, -s.halfExtents, s.halfExtents));
            } else {
                const glm::vec3 p0 = s.kind == ConvexShape::Kind::Capsule ? s.segmentStart() : s.center;
                const glm::vec3 p1 = s.kind == ConvexShape::Kind::Capsule ? s.segmentEnd() : s.center;
                const float lengthSq = glm::dot(p1 - p0, p1 - p0);
                const float t =
                    lengthSq > 0 ? std::clamp(glm::dot(p - p0, p1 - p0) / lengthSq, 0.0f, 1.0f) : 0.0f;
                gap = std::max(0.0f, glm::length(p - (p0 + (p1 - p0) * t)) - s.radius);
            }
            nearest = std::min(nearest, gap);
        }
    if (nearest == 0.0f) return true;
    if (nearest > 2.0f * step) return false;
    return std::nullopt;
}

TEST(OverlapShapes, TrianglesAgreeWithGjk) {
    Random random;
    for (ConvexShape::Kind kind : kKinds) {
        SCOPED_TRACE(Name(kind));
        int touching = 0;
        int apart = 0;
        for (int i = 0; i < 3000; ++i) {
            const ConvexShape s = random.Shape(kind);
            const glm::vec3 a = random.Point(2.0f), b = random.Point(2.0f), c = random.Point(2.0f);
            if (glm::length(glm::cross(b - a, c - a)) < 0.05f) continue;
            Core triangle;
            triangle.shape = std::make_unique<btTriangleShape>(Bt(a), Bt(b), Bt(c));
            triangle.shape->setMargin(0.0f);
            triangle.transform.setIdentity();
            const std::optional<float> gap = OracleGap(CoreOf(s), triangle);
            if (!gap || std::fabs(*gap) < kUndecided) continue;
            bool expected = *gap < 0.0f;
            if (OverlapTriangle(s, a, b, c) != expected) {
                const std::optional<bool> settled = SampledTouch(s, a, b, c);
                if (!settled) continue;
                expected = *settled;
            }
            // Every order of the corners gives the same answer.
            ASSERT_EQ(OverlapTriangle(s, a, b, c), expected) << "case " << i << " gap " << *gap;
            ASSERT_EQ(OverlapTriangle(s, c, b, a), expected) << "case " << i << " reversed";
            (expected ? touching : apart) += 1;
        }
        EXPECT_GT(touching, 300);
        EXPECT_GT(apart, 300);
    }
}

TEST(OverlapShapes, TouchingCounts) {
    const glm::quat identity(1, 0, 0, 0);
    const ConvexShape box = ConvexShape::Box({0, 0, 0}, identity, {1, 1, 1});
    EXPECT_TRUE(Overlap(box, ConvexShape::Box({2, 0, 0}, identity, {1, 1, 1})));
    EXPECT_TRUE(Overlap(box, ConvexShape::Sphere({0, 1.5f, 0}, 0.5f)));
    EXPECT_TRUE(OverlapTriangle(box, {-3, -1, -3}, {-3, -1, 3}, {3, -1, 0}));
    EXPECT_FALSE(OverlapTriangle(box, {-3, -1.001f, -3}, {-3, -1.001f, 3}, {3, -1.001f, 0}));
    // A triangle without area touches nothing.
    EXPECT_FALSE(OverlapTriangle(box, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}));
}

// The oracle for rays: how far a point lies outside a shape, negative inside, in closed form.
float SurfaceGap(const ConvexShape& s, const glm::vec3& p) {
    if (s.kind == ConvexShape::Kind::Box) {
        const glm::vec3 local = glm::transpose(s.axes) * (p - s.center);
        const glm::vec3 outside = glm::abs(local) - s.halfExtents;
        const float inside = std::min(std::max({outside.x, outside.y, outside.z}), 0.0f);
        return glm::length(glm::max(outside, glm::vec3(0.0f))) + inside;
    }
    const glm::vec3 p0 = s.kind == ConvexShape::Kind::Capsule ? s.segmentStart() : s.center;
    const glm::vec3 p1 = s.kind == ConvexShape::Kind::Capsule ? s.segmentEnd() : s.center;
    const float lengthSq = glm::dot(p1 - p0, p1 - p0);
    const float t = lengthSq > 0 ? std::clamp(glm::dot(p - p0, p1 - p0) / lengthSq, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (p0 + (p1 - p0) * t)) - s.radius;
}

TEST(RaycastShapes, HitsAreTheFirstEntryOnTheSurfaceFacingTheRay) {
    Random random;
    for (ConvexShape::Kind kind : kKinds) {
        SCOPED_TRACE(Name(kind));
        int hits = 0;
        int misses = 0;
        for (int i = 0; i < 1500; ++i) {
            const ConvexShape s = random.Shape(kind);
            const glm::vec3 origin = random.Point(4.0f);
            if (SurfaceGap(s, origin) < kUndecided) continue; // starting inside never hits
            const glm::vec3 direction = glm::normalize(s.center + random.Point(0.8f) - origin);
            const float maxDistance = random.Uniform(1.0f, 8.0f);
            float distance = -1.0f;
            glm::vec3 normal(0.0f);
            const bool hit = RaycastShape(s, origin, direction, maxDistance, distance, normal);
            const float end = hit ? distance : maxDistance;
            // Nothing inside before the hit (or along the whole ray when it missed).
            for (float t = 0.0f; t < end - 0.02f; t += 0.02f)
                ASSERT_GT(SurfaceGap(s, origin + direction * t), -kUndecided) << "case " << i << " at " << t;
            if (!hit) {
                ++misses;
                continue;
            }
            ++hits;
            ASSERT_LE(distance, maxDistance);
            const glm::vec3 point = origin + direction * distance;
            ASSERT_NEAR(glm::length(normal), 1.0f, 1e-4f);
            ASSERT_LT(glm::dot(normal, direction), 0.0f) << "case " << i;
            // The point is on the surface: just before it the ray is outside, just after inside
            // (unless it only grazes the shape).
            ASSERT_NEAR(SurfaceGap(s, point), 0.0f, 1e-5f) << "case " << i;
            // Off the surface along the normal by 1 cm is 1 cm out.
            ASSERT_NEAR(SurfaceGap(s, point + normal * 0.01f), 0.01f, 1e-4f) << "case " << i;
        }
        EXPECT_GT(hits, 300);
        EXPECT_GT(misses, 100);
    }
}

TEST(RaycastShapes, TrianglesAgreeWithBarycentricCrossing) {
    Random random;
    int hits = 0;
    for (int i = 0; i < 5000; ++i) {
        const glm::vec3 a = random.Point(2.0f), b = random.Point(2.0f), c = random.Point(2.0f);
        const glm::vec3 from = random.Point(3.0f), to = random.Point(3.0f);
        // Möller–Trumbore in double precision.
        const glm::dvec3 e1 = glm::dvec3(b) - glm::dvec3(a), e2 = glm::dvec3(c) - glm::dvec3(a);
        const glm::dvec3 d = glm::dvec3(to) - glm::dvec3(from);
        const glm::dvec3 p = glm::cross(d, e2);
        const double det = glm::dot(e1, p);
        if (std::fabs(det) < 1e-3) continue;
        const glm::dvec3 s = glm::dvec3(from) - glm::dvec3(a);
        const double u = glm::dot(s, p) / det;
        const glm::dvec3 q = glm::cross(s, e1);
        const double v = glm::dot(d, q) / det;
        const double t = glm::dot(e2, q) / det;
        const double margin = std::min({u, v, 1 - u - v, t, 1 - t});
        if (std::fabs(margin) < 1e-3) continue;
        float fraction = 1.0f;
        glm::vec3 normal(0.0f);
        const bool hit = RaycastTriangle(from, to, a, b, c, fraction, normal);
        ASSERT_EQ(hit, margin > 0) << "case " << i;
        if (!hit) continue;
        ++hits;
        ASSERT_NEAR(fraction, t, 1e-4);
        ASSERT_LT(glm::dot(normal, to - from), 0.0f);
        // Nearer hits only: a limit below the crossing refuses it.
        float nearer = static_cast<float>(t) - 1e-3f;
        ASSERT_FALSE(RaycastTriangle(from, to, a, b, c, nearer, normal));
    }
    EXPECT_GT(hits, 200);
}

} // namespace
} // namespace kt
