/*
 * Checks the engine's angle, vector, quaternion, rounding, interpolation and colour helpers
 * against hand-worked values, mostly at the points where float maths goes wrong: zero vectors,
 * opposite directions, poles, ties and wrap-around. Results are compared with a tolerance where
 * rounding is expected, and exactly where a helper must return a given value, such as a reached
 * target or a zero fallback. The tests share no state and can run in any order. Some check one
 * helper through another, as Slerp is checked with Euler, so a change to Euler can make several of
 * them fail.
 */
#include "engine/math/Math.h"
#include "engine/math/Color.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtx/string_cast.hpp>

#include <cmath>
#include <limits>

namespace kt {
namespace {

// The limit is on the distance between the two vectors, not on each component. A NaN fails too,
// since no comparison with it is true.
void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-5f) {
    EXPECT_LE(glm::length(actual - expected), tolerance)
        << glm::to_string(actual) << " vs " << glm::to_string(expected);
}

// Same rotation, whichever of q and -q each one is.
void ExpectSameRotation(glm::quat actual, glm::quat expected, float tolerance = 1e-5f) {
    // Two directions are needed: one alone would miss any extra turn about itself.
    ExpectNear(actual * kForward, expected * kForward, tolerance);
    ExpectNear(actual * kUp, expected * kUp, tolerance);
}

TEST(Angle, TinyVectorsBelowTheProductLimitReadZero) {
    // Squared lengths multiply to 9e-16 (below 1e-15) and 1.089e-15 (above).
    EXPECT_EQ(Angle({3.0e-8f, 0, 0}, kUp), 0.0f);
    EXPECT_FLOAT_EQ(Angle({3.3e-8f, 0, 0}, kUp), 90.0f);
    EXPECT_EQ(Angle({0, 0, 0}, {0, 0, 0}), 0.0f);
}

TEST(Angle, ParallelAndOppositeAreExactWhereTheCosineRoundsPastOne) {
    // For these two the rounded cosine is 1.00000012; acos of that would be NaN.
    const glm::vec3 a(0.6f, 2.23f, -0.712f);
    // A scaled copy is exactly parallel but for rounding, so the checks below can ask for 0 and
    // 180 exactly. That needs the cosine held within -1 to 1 before acos.
    const glm::vec3 b = a * 3.22f;
    EXPECT_EQ(Angle(a, b), 0.0f);
    EXPECT_EQ(Angle(a, -b), 180.0f);
    EXPECT_FLOAT_EQ(Angle(kForward, kRight), 90.0f);
    EXPECT_FLOAT_EQ(Angle({1, 0, 0}, {1, 1, 0}), 45.0f);
}

// The sign is that of the cross product of the first two vectors along the axis: forward to right
// is positive about up. Flipping either the axis or the target flips it.
TEST(Angle, SignFollowsTheAxis) {
    EXPECT_FLOAT_EQ(SignedAngle(kForward, kRight, kUp), 90.0f);
    EXPECT_FLOAT_EQ(SignedAngle(kForward, kRight, -kUp), -90.0f);
    EXPECT_FLOAT_EQ(SignedAngle(kForward, -kRight, kUp), -90.0f);
}

TEST(Normalize, LengthAtTheLimitGivesZero) {
    EXPECT_EQ(Normalize({1e-5f, 0, 0}), glm::vec3(0.0f));
    // The very next float above the limit must already normalise, which together with the line
    // above pins the limit as exclusive.
    ExpectNear(Normalize({std::nextafter(1e-5f, 1.0f), 0, 0}), kRight, 1e-6f);
    ExpectNear(Normalize({0, -3, 4}), {0, -0.6f, 0.8f}, 1e-6f);
}

TEST(Projection, RemovesOrKeepsTheComponentAlongANonUnitVector) {
    // The dot product 6 over the squared length 4 is 1.5, and 1.5 times the normal removes (0, 3,
    // 0). Dividing by the squared length is what lets the normal have any length.
    ExpectNear(ProjectOnPlane({1, 3, 5}, {0, 2, 0}), {1, 0, 5});
    // Here -10 / 4 = -2.5, times (0, 0, -2) gives (0, 0, 5): the target's own sign cancels out.
    ExpectNear(Project({1, 3, 5}, {0, 0, -2}), {0, 0, 5});
}

TEST(Projection, ZeroNormalLeavesTheVectorAndZeroTargetGivesZero) {
    const glm::vec3 v(1, 3, 5);
    EXPECT_EQ(ProjectOnPlane(v, {0, 0, 0}), v);
    // Its square (1e-46) underflows to zero.
    EXPECT_EQ(ProjectOnPlane(v, {1e-23f, 0, 0}), v);
    EXPECT_EQ(Project(v, {0, 0, 0}), glm::vec3(0.0f));
}

TEST(LookRotation, BuildsTheFrameFromForwardAndUp) {
    // The table reaches every branch of the matrix conversion: identity, quarter turn, and half turns
    // about y, x and z.
    struct Case {
        glm::vec3 forward, up;
        glm::quat expected;
    };
    const Case cases[] = {
        {kForward, kUp, glm::identity<glm::quat>()}, {kRight, kUp, AngleAxis(90, kUp)},
        {{0, 0, -3}, kUp, AngleAxis(180, kUp)},      {{0, 0, -1}, -kUp, AngleAxis(180, kRight)},
        {kForward, -kUp, AngleAxis(180, kForward)},  {{0, -1, 0}, kForward, AngleAxis(90, kRight)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(glm::to_string(c.forward) + " up " + glm::to_string(c.up));
        const glm::quat q = LookRotation(c.forward, c.up);
        ExpectSameRotation(q, c.expected);
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-6f);
    }
    const glm::quat identity = LookRotation(kForward, kUp);
    // Checked by component because ExpectSameRotation would also accept w = -1.
    EXPECT_EQ(identity.w, 1.0f);
    EXPECT_EQ(glm::vec3(identity.x, identity.y, identity.z), glm::vec3(0.0f));
}

TEST(LookRotation, UpIsStraightenedWithinItsPlane) {
    struct Case {
        glm::vec3 forward, up;
    };
    // In the last case forward is only about half a degree from straight down, yet up must still
    // steer the result and not trigger the parallel fallback.
    const Case cases[] = {
        {{0, 0, 2}, {0, 1, 1}},
        {{1, 1, 0}, kUp},
        {{-0.3f, 0.2f, -5}, {0.4f, 1, 0.7f}},
        {{0, -1, 0.01f}, kUp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(glm::to_string(c.forward) + " up " + glm::to_string(c.up));
        const glm::quat q = LookRotation(c.forward, c.up);
        const glm::vec3 f = q * kForward;
        const glm::vec3 u = q * kUp;
        ExpectNear(f, glm::normalize(c.forward));
        EXPECT_NEAR(glm::dot(u, f), 0.0f, 1e-5f);
        // The cross product is not normalised, so the error grows with the inputs' lengths; hence
        // the wider tolerance.
        EXPECT_NEAR(glm::dot(u, glm::cross(c.forward, c.up)), 0.0f, 1e-4f); // in the plane of f and up
        // The two checks above leave a pair of opposite answers, and this one rules out the
        // upside-down one.
        EXPECT_GT(glm::dot(u, c.up), 0.0f);                                 // on up's side
        ExpectNear(q * kRight, glm::cross(u, f));
    }
}

TEST(LookRotation, DegenerateInputsFallBack) {
    // Up along forward: the shortest turn from kForward, which keeps the yaw-only turn-around upright.
    ExpectSameRotation(LookRotation({0, 5, 0}, kUp), FromToRotation(kForward, kUp));
    ExpectNear(LookRotation({0, 5, 0}, kUp) * kForward, kUp);
    // Up is opposite to forward here, so it gives no usable direction and the half turn is made
    // about world up.
    ExpectNear(LookRotation({0, 0, -1}, kForward) * kUp, kUp);
    ExpectNear(LookRotation(kRight, {0, 0, 0}) * kForward, kRight);
    // With no forward there is nothing to look along, and the result is exactly the identity,
    // whatever up is.
    const glm::quat zero = LookRotation({0, 0, 0}, kUp);
    EXPECT_EQ(zero.w, 1.0f);
    EXPECT_EQ(glm::vec3(zero.x, zero.y, zero.z), glm::vec3(0.0f));
}

TEST(FromToRotation, TurnsTheFirstDirectionOntoTheSecond) {
    struct Case {
        glm::vec3 from, to;
    };
    // The last two pairs are opposite, where the cross product is zero and the axis has to be
    // chosen. The third is just short of opposite and must still land on its target.
    const Case cases[] = {
        {kForward, kRight}, {{0, 2, 0}, {1, 1, 1}}, {kForward, {0.001f, 0, -1}},
        {kUp, -kUp},        {kRight, -kRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(glm::to_string(c.from) + " -> " + glm::to_string(c.to));
        const glm::quat q = FromToRotation(c.from, c.to);
        ExpectNear(q * glm::normalize(c.from), glm::normalize(c.to));
        // A turn that carried extra twist about the target would still pass the line above, but
        // its angle would be larger than the angle between the vectors.
        EXPECT_NEAR(QuatAngle(q, glm::identity<glm::quat>()), Angle(c.from, c.to), 1e-2f); // shortest arc
    }
    // Turning around from a level direction is a yaw.
    ExpectNear(FromToRotation(kRight, -kRight) * kUp, kUp);
}

TEST(OrthoNormalize, MakesAUnitPerpendicularPair) {
    glm::vec3 normal(0, 2, 0);
    glm::vec3 tangent(1, 1, 0);
    // Both arguments are rewritten in place. The tangent (1, 1, 0) loses its part along the normal
    // and becomes (1, 0, 0).
    OrthoNormalize(normal, tangent);
    ExpectNear(normal, kUp);
    ExpectNear(tangent, kRight);
}

TEST(OrthoNormalize, ParallelOrZeroTangentGetsTheDocumentedPerpendicular) {
    struct Case {
        glm::vec3 normal, tangent, expectedNormal, expectedTangent;
    };
    // The normal is settled before the tangent: in the last row the zero normal becomes kRight,
    // and (1, 1, 0) then loses its x part and gives kUp. A parallel tangent's direction does not
    // matter, as the first two rows show.
    const Case cases[] = {
        {{0, 2, 0}, {0, 5, 0}, kUp, kForward},
        {{0, 2, 0}, {0, -5, 0}, kUp, kForward},
        {{0, 0, 3}, {0, 0, -1}, kForward, kUp}, // normal along forward: kUp instead
        {{4, 0, 0}, {0, 0, 0}, kRight, kForward},
        {{0, 0, 0}, {0, 0, 0}, kRight, kForward}, // zero normal: kRight
        {{0, 0, 0}, {1, 1, 0}, kRight, kUp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(glm::to_string(c.normal) + " / " + glm::to_string(c.tangent));
        glm::vec3 normal = c.normal;
        glm::vec3 tangent = c.tangent;
        OrthoNormalize(normal, tangent);
        ExpectNear(normal, c.expectedNormal);
        ExpectNear(tangent, c.expectedTangent);
    }
}

TEST(QuatAngle, DotsWithinFloatNoiseOfOneReadZero) {
    struct Case {
        float dot;
        bool zero;
    };
    for (const Case& c : {Case{1.0f, true}, Case{1.0f - 1e-7f, true}, Case{1.0f - 1e-5f, false}}) {
        SCOPED_TRACE(c.dot);
        // Against the identity the dot product is just w, so this sets it directly; x is chosen to
        // keep the quaternion at unit length.
        const glm::quat b(c.dot, std::sqrt(1.0f - c.dot * c.dot), 0, 0);
        const float angle = QuatAngle(glm::identity<glm::quat>(), b);
        if (c.zero) {
            EXPECT_EQ(angle, 0.0f);
        } else {
            EXPECT_GT(angle, 0.0f);
            // For 1 - 1e-5 this is about 0.51 degrees, so the cut-off for noise must not swallow a
            // turn of half a degree.
            EXPECT_NEAR(angle, 2.0f * std::acos(c.dot) * kRad2Deg, 1e-3f);
        }
        // q and -q are one rotation.
        EXPECT_EQ(QuatAngle(glm::identity<glm::quat>(), -b), angle);
    }
    EXPECT_NEAR(QuatAngle(Euler(0, 10, 0), Euler(0, 70, 0)), 60.0f, 1e-3f);
}

TEST(Slerp, TakesTheShortWayAndClampsT) {
    const glm::quat a = Euler(0, 10, 0);
    const glm::quat b = Euler(0, 50, 0);
    ExpectSameRotation(Slerp(a, b, 0.5f), Euler(0, 30, 0));
    // Negating b makes the dot product negative, and blending without flipping the sign would go
    // the long way. A quarter of the 40 degrees from 10 gives 20.
    ExpectSameRotation(Slerp(a, -b, 0.25f), Euler(0, 20, 0));
    ExpectSameRotation(Slerp(a, b, 2.0f), b);
    ExpectSameRotation(Slerp(a, b, -1.0f), a);
    // Without the clamp t runs past the ends: 10 + 2 * 40 = 90, and below, 10 - 0.5 * 40 = -10.
    ExpectSameRotation(SlerpUnclamped(a, b, 2.0f), Euler(0, 90, 0));
    ExpectSameRotation(SlerpUnclamped(a, b, -0.5f), Euler(0, -10, 0));
    // Nearly equal rotations take the normalised-lerp path.
    const glm::quat close = Slerp(a, AngleAxis(1e-4f, kRight) * a, 0.5f);
    EXPECT_NEAR(glm::length(close), 1.0f, 1e-6f);
    ExpectSameRotation(close, a);
}

TEST(RotateTowards, StepsByTheLimitAndLandsExactlyOnTheTarget) {
    const glm::quat from = glm::identity<glm::quat>();
    // The axis is not of unit length, yet the 30 and 70 degrees measured below add up to 100, so
    // AngleAxis has to normalise it.
    const glm::quat to = AngleAxis(100, glm::vec3(1, 2, 0.5f));

    const glm::quat reached = RotateTowards(from, to, 120);
    // Exact equality matters: the loop below, and callers that wait for arrival this way, end only
    // when the target itself is returned.
    EXPECT_EQ(reached, to);
    // The angle left is zero here, so the step cannot be taken as a fraction of it.
    EXPECT_EQ(RotateTowards(to, to, 5), to);

    const glm::quat step = RotateTowards(from, to, 30);
    EXPECT_NEAR(QuatAngle(from, step), 30.0f, 1e-3f);
    EXPECT_NEAR(QuatAngle(step, to), 70.0f, 1e-3f);
    // A negated target is the same rotation: the step still goes the short way.
    EXPECT_NEAR(QuatAngle(RotateTowards(from, -to, 30), to), 70.0f, 1e-3f);

    // Repeated steps close in steadily and finish on the target, never past it.
    glm::quat q = from;
    int steps = 0;
    // The cap of 100 keeps the test from hanging if the target is never hit exactly. Each step is
    // judged from the angle measured after the last one, so small errors do not add up.
    for (float remaining = 100.0f; q != to && steps < 100; ++steps) {
        q = RotateTowards(q, to, 7);
        const float next = QuatAngle(q, to);
        EXPECT_NEAR(next, std::fmax(remaining - 7.0f, 0.0f), 1e-2f);
        remaining = next;
    }
    EXPECT_EQ(q, to);
    EXPECT_EQ(steps, 15); // 14 full steps leave 2 degrees
}

TEST(Euler, AppliesRollThenPitchThenYaw) {
    struct Case {
        glm::vec3 degrees, input, expected;
    };
    // The two-angle rows tell the orders apart. For (0, 90, 90), roll takes up to the left and yaw
    // then takes left to forward; with yaw first, up would stay put and end on the left.
    const Case cases[] = {
        {{0, 90, 0}, kForward, kRight},   // yaw about world up turns forward to the right
        {{90, 0, 0}, kForward, -kUp},     // positive pitch noses down
        {{0, 0, 90}, kRight, kUp},        // positive roll lifts the right side
        {{0, 90, 90}, kUp, kForward},     // roll before yaw
        {{90, 90, 0}, kRight, -kForward}, // pitch before yaw
        {{90, 0, 90}, kRight, {0, 0, 1}}, // roll before pitch
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(glm::to_string(c.degrees));
        ExpectNear(Euler(c.degrees) * c.input, c.expected);
    }
}

TEST(Euler, EulerAnglesInvertsIntoZeroTo360) {
    struct Case {
        glm::vec3 degrees, expected;
    };
    // Pitch stays within 90 degrees of level because beyond that a turn has another reading: (100,
    // 0, 0) is the same rotation as (80, 180, 180), so the angles put in need not come back.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{-45, 270, -10}, {315, 270, 350}},
        {{89.9f, -170, 5}, {89.9f, 190, 5}},
        {{-30, 725, 180}, {330, 5, 180}},
        {{0, -0.001f, 0}, {0, 359.999f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(glm::to_string(c.degrees));
        const glm::vec3 angles = EulerAngles(Euler(c.degrees));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(angles[i], 0.0f);
            // Adding 360 to a tiny negative angle can round to 360 itself, which is why the upper
            // end is tested as excluded.
            EXPECT_LT(angles[i], 360.0f);
            // Compared around the circle, so a result just past 0 still counts as close to
            // 359.999.
            EXPECT_NEAR(DeltaAngle(angles[i], c.expected[i]), 0.0f, 2e-3f) << "axis " << i;
        }
        ExpectSameRotation(Euler(angles), Euler(c.degrees));
    }
}

TEST(Euler, EulerAnglesAtThePolesStillRebuildsTheRotation) {
    // Straight up or down, yaw and roll are one freedom; whatever split comes back must be the same turn.
    for (const glm::vec3 degrees : {glm::vec3(90, 30, 0), glm::vec3(90, 30, 40), glm::vec3(-90, 200, -70)}) {
        SCOPED_TRACE(glm::to_string(degrees));
        const glm::vec3 angles = EulerAngles(Euler(degrees));
        // Wider than the default, since near a pole small rounding errors weigh more in the
        // recovered angles.
        ExpectSameRotation(Euler(angles), Euler(degrees), 1e-4f);
        EXPECT_FALSE(std::isnan(angles.x) || std::isnan(angles.y) || std::isnan(angles.z));
    }
}

TEST(Rounding, HalvesGoToEven) {
    struct Case {
        float v, expected;
    };
    // Exact ties go to the even neighbour on both sides of zero, and the values just off a tie
    // show that only ties do. The last is 2 to the power 24, from where a float has no fraction
    // left, so it must come back unchanged.
    const Case cases[] = {
        {0.5f, 0},
        {1.5f, 2},
        {2.5f, 2},
        {3.5f, 4},
        {-0.5f, 0},
        {-1.5f, -2},
        {-2.5f, -2},
        {-3.5f, -4},
        {2.4999f, 2},
        {2.5001f, 3},
        {-2.5001f, -3},
        {0.0f, 0},
        {16777216.0f, 16777216.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(RoundHalfToEven(c.v), c.expected);
        EXPECT_EQ(RoundToInt(c.v), static_cast<int>(c.expected));
    }
}

TEST(Rounding, SpinsSnapToTheNearestHalfTurn) {
    struct Case {
        float spin;
        int snapped;
    };
    // A spin midway between two half turns lands on a whole number of full turns: 450 / 180 = 2.5
    // rounds to 2, giving 360, and 270 / 180 = 1.5 also rounds to 2. Rounding ties away from zero
    // would turn 450 into 540.
    for (const Case& c : {Case{450, 360}, Case{270, 360}, Case{-630, -720}, Case{89, 0}, Case{91, 180},
                          Case{-90, 0}, Case{630, 720}}) {
        SCOPED_TRACE(c.spin);
        EXPECT_EQ(RoundToInt(c.spin / 180.0f) * 180, c.snapped);
    }
}

TEST(MoveTowards, StepsByAtMostTheLimitAndLandsOnTheTarget) {
    struct Case {
        float current, target, maxDelta, expected;
    };
    const Case cases[] = {
        {0, 10, 3, 3}, {0, 10, 10, 10}, {0, 10, 12, 10}, {10, 0, 3, 7}, {5, 5, 1, 5}, {-2, -8, 4, -6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target << " by " << c.maxDelta);
        EXPECT_EQ(MoveTowards(c.current, c.target, c.maxDelta), c.expected);
    }

    const glm::vec3 from(1, 2, 3);
    const glm::vec3 to(1, 6, 6); // 5 away
    // Half the distance of 5, so half the offset (0, 4, 3) is added.
    ExpectNear(MoveTowards(from, to, 2.5f), {1, 4, 4.5f});
    EXPECT_EQ(MoveTowards(from, to, 5.0f), to);
    EXPECT_EQ(MoveTowards(from, to, 50.0f), to);
    // Both distance and limit are zero, a case that would give NaN if the offset were divided by
    // its length.
    EXPECT_EQ(MoveTowards(to, to, 0.0f), to);
}

TEST(Angles, DeltaAndMoveTowardsTakeTheShortWayRound) {
    struct Case {
        float a, b, delta;
    };
    // Results lie above -180 and up to 180 inclusive, so half a turn reads +180 from either side.
    // From 0 to 190 it is 190 - 360 = -170.
    for (const Case& c : {Case{0, 190, -170}, Case{350, 10, 20}, Case{10, 370, 0}, Case{0, 180, 180},
                          Case{0, -180, 180}, Case{-720, 45, 45}}) {
        SCOPED_TRACE(testing::Message() << c.a << " -> " << c.b);
        EXPECT_FLOAT_EQ(DeltaAngle(c.a, c.b), c.delta);
    }
    EXPECT_FLOAT_EQ(MoveTowardsAngle(350, 10, 5), 355);
    EXPECT_FLOAT_EQ(MoveTowardsAngle(350, 10, 30), 10); // the target as given, not 370
    EXPECT_FLOAT_EQ(Repeat(-1, 360), 359);
    // The upper end is excluded: a whole multiple of the length wraps to 0, not to 360.
    EXPECT_FLOAT_EQ(Repeat(720, 360), 0);
}

TEST(Interpolation, ClampsAndHandlesAnEmptyRange) {
    // The range has no width, so 0 is returned in place of a division by zero.
    EXPECT_EQ(InverseLerp(2, 2, 5), 0.0f);
    EXPECT_EQ(InverseLerp(2, 6, 3), 0.25f);
    EXPECT_EQ(InverseLerp(2, 6, 10), 1.0f);
    // A reversed range works as well: (3 - 6) / (2 - 6) = 0.75.
    EXPECT_EQ(InverseLerp(6, 2, 3), 0.75f);
    EXPECT_EQ(Lerp(2, 6, 1.5f), 6.0f);
    EXPECT_EQ(LerpUnclamped(2, 6, 1.5f), 8.0f);
    EXPECT_EQ(Lerp(glm::vec3(0), glm::vec3(2, 4, 6), -1.0f), glm::vec3(0));
    EXPECT_EQ(Lerp(glm::vec3(0), glm::vec3(2, 4, 6), 0.5f), glm::vec3(1, 2, 3));
}

TEST(Approximately, ToleranceIsRelativeAwayFromZero) {
    struct Case {
        float a, b;
        bool equal;
    };
    // Near 1e6 a gap of 0.5 is equal and 2 is not, while near 1 even 1e-5 is too much. The pair 0
    // and 5e-7 needs a fixed floor, as a purely relative tolerance shrinks to nothing there.
    for (const Case& c :
         {Case{1, 1.0000001f, true}, Case{1, 1.00001f, false}, Case{0, 5e-7f, true}, Case{0, 1e-5f, false},
          Case{1e6f, 1e6f + 0.5f, true}, Case{1e6f, 1e6f + 2, false}}) {
        SCOPED_TRACE(testing::Message() << c.a << " ~ " << c.b);
        EXPECT_EQ(Approximately(c.a, c.b), c.equal);
        // Swapped arguments must agree, so the tolerance cannot depend on the first value alone.
        EXPECT_EQ(Approximately(c.b, c.a), c.equal);
    }
}

TEST(Color, FromHexReadsSixOrEightDigits) {
    EXPECT_EQ(Color::FromHex("#FF0000"), Color::Red);
    EXPECT_EQ(Color::FromHex("#00ff00"), Color::Green);
    EXPECT_EQ(Color::FromHex("#00000000"), Color::Clear);
    const std::optional<Color> c = Color::FromHex("#336699Cc");
    // ASSERT stops the test here, since reading through an empty optional below would be
    // undefined.
    ASSERT_TRUE(c.has_value());
    EXPECT_FLOAT_EQ(c->r, 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(c->g, 0x66 / 255.0f);
    EXPECT_FLOAT_EQ(c->b, 0x99 / 255.0f);
    EXPECT_FLOAT_EQ(c->a, 0xCC / 255.0f);
    // Besides wrong lengths and a missing #, the list has entries of the right length with a space
    // or a minus sign inside, which a lenient number parser could accept in part.
    for (const char* bad : {"", "#", "FF0000", "#FF000", "#FF00000", "#FF0000000", "#GG0000", "#FF00 0",
                            "#FF0000-1", "0xFF0000"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Color::FromHex(bad).has_value());
    }
}

TEST(Color, LerpClampsT) {
    EXPECT_EQ(Color::Lerp(Color::Black, Color::White, 0.5f), (Color{0.5f, 0.5f, 0.5f, 1.0f}));
    // A t outside 0 to 1 must return the end colour exactly, with no channel pushed out of range.
    EXPECT_EQ(Color::Lerp(Color::Clear, Color::Red, 2.0f), Color::Red);
    EXPECT_EQ(Color::Lerp(Color::Clear, Color::Red, -1.0f), Color::Clear);
}

} // namespace
} // namespace kt
