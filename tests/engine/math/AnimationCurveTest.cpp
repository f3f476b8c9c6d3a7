#include "engine/math/AnimationCurve.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace kt {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(AnimationCurve, EmptyAndSingleKeyCurvesAreFlat) {
    const AnimationCurve empty;
    const AnimationCurve single({Keyframe{2.0f, 7.0f, 3.0f, -3.0f}});
    for (const float t : {-100.0f, 0.0f, 2.0f, 2.5f, 100.0f}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(empty.Evaluate(t), 0.0f);
        EXPECT_EQ(single.Evaluate(t), 7.0f);
    }
}

TEST(AnimationCurve, ClampsToTheEndValuesOutsideTheKeys) {
    // Steep end tangents would run far off if the curve were extrapolated.
    const AnimationCurve curve({Keyframe{1.0f, 2.0f, 50.0f, 50.0f}, Keyframe{3.0f, 6.0f, -50.0f, -50.0f}});
    struct Case {
        float t, value;
    };
    for (const Case& c :
         {Case{-10, 2}, Case{0.999f, 2}, Case{1, 2}, Case{3, 6}, Case{3.001f, 6}, Case{1e9f, 6}}) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(curve.Evaluate(c.t), c.value);
    }
}

TEST(AnimationCurve, HermiteSegmentScalesTangentsByTheKeySpacing) {
    // k0 leaves at slope 4 (its in-tangent must not matter), k1 arrives at slope -2 (its out-tangent must
    // not matter). With dt = 2: m0 = 8, m1 = -4.
    const AnimationCurve curve({Keyframe{1.0f, 2.0f, 99.0f, 4.0f}, Keyframe{3.0f, 6.0f, -2.0f, 99.0f}});
    // s = 0.5:  0.5 * 2 + 0.125 * 8 + 0.5 * 6 - 0.125 * -4
    EXPECT_FLOAT_EQ(curve.Evaluate(2.0f), 5.5f);
    // s = 0.25: 0.84375 * 2 + 0.140625 * 8 + 0.15625 * 6 - 0.046875 * -4
    EXPECT_FLOAT_EQ(curve.Evaluate(1.5f), 3.9375f);
    // The slopes at the keys are the tangents, per second.
    const float h = 1e-3f;
    EXPECT_NEAR((curve.Evaluate(1.0f + h) - curve.Evaluate(1.0f)) / h, 4.0f, 1e-2f);
    EXPECT_NEAR((curve.Evaluate(3.0f - h * 0.5f) - curve.Evaluate(3.0f - h * 1.5f)) / h, -2.0f, 2e-2f);
}

TEST(AnimationCurve, LinearIsAStraightLineAndEaseInOutIsFlatAtTheEnds) {
    const AnimationCurve linear = AnimationCurve::Linear(2.0f, 10.0f, 6.0f, 2.0f);
    ASSERT_EQ(linear.length(), 2u);
    EXPECT_FLOAT_EQ(linear.keys()[0].outTangent, -2.0f);
    EXPECT_FLOAT_EQ(linear.keys()[1].inTangent, -2.0f);
    for (const float t : {2.0f, 2.5f, 3.0f, 4.0f, 5.9f}) {
        SCOPED_TRACE(t);
        EXPECT_NEAR(linear.Evaluate(t), 10.0f - 2.0f * (t - 2.0f), 1e-5f);
    }

    const AnimationCurve ease = AnimationCurve::EaseInOut(0.0f, 1.0f, 4.0f, 3.0f);
    EXPECT_FLOAT_EQ(ease.Evaluate(2.0f), 2.0f);
    EXPECT_FLOAT_EQ(ease.Evaluate(1.0f), 1.0f + 2.0f * 0.15625f); // smoothstep(0.25) = 0.15625
    EXPECT_NEAR(ease.Evaluate(1e-3f), 1.0f, 1e-5f);

    const AnimationCurve constant = AnimationCurve::Constant(0.0f, 5.0f, 4.0f);
    EXPECT_EQ(constant.Evaluate(2.5f), 4.0f);
}

TEST(AnimationCurve, InfiniteTangentHoldsTheEarlierValue) {
    struct Case {
        float outOfFirst, intoSecond;
    };
    for (const Case& c : {Case{kInf, 0}, Case{0, kInf}, Case{-kInf, 0}}) {
        SCOPED_TRACE(testing::Message() << c.outOfFirst << " / " << c.intoSecond);
        const AnimationCurve curve({Keyframe{0, 1, 0, c.outOfFirst}, Keyframe{2, 5, c.intoSecond, 0}});
        EXPECT_EQ(curve.Evaluate(0.0f), 1.0f);
        EXPECT_EQ(curve.Evaluate(1.0f), 1.0f);
        EXPECT_EQ(curve.Evaluate(1.999f), 1.0f);
        EXPECT_EQ(curve.Evaluate(2.0f), 5.0f);
    }
}

TEST(AnimationCurve, KeysAtOneTimeJumpToTheLaterKey) {
    // Added out of order; the two keys at t = 1 keep the order they came in.
    AnimationCurve curve({Keyframe{2, 8}, Keyframe{1, 3}, Keyframe{0, 0}});
    curve.AddKey(Keyframe{1, 5});
    ASSERT_EQ(curve.length(), 4u);
    EXPECT_EQ(curve.keys()[1].value, 3.0f);
    EXPECT_EQ(curve.keys()[2].value, 5.0f);

    EXPECT_LT(curve.Evaluate(0.999f), 3.0f + 1e-3f); // approaching the first of the pair
    EXPECT_EQ(curve.Evaluate(1.0f), 5.0f);
    EXPECT_GT(curve.Evaluate(1.001f), 5.0f - 1e-3f);

    // A jump at the very end applies from its time on.
    const AnimationCurve endJump({Keyframe{0, 0}, Keyframe{1, 2}, Keyframe{1, 9}});
    EXPECT_EQ(endJump.Evaluate(1.0f), 9.0f);
    EXPECT_EQ(endJump.Evaluate(5.0f), 9.0f);
    const AnimationCurve startJump({Keyframe{0, 4}, Keyframe{0, 6}, Keyframe{1, 6}});
    EXPECT_EQ(startJump.Evaluate(-1.0f), 4.0f);
    EXPECT_EQ(startJump.Evaluate(0.0f), 6.0f);
}

TEST(AnimationCurve, KeysAreSortedByTimeKeepingTheOrderOfEqualTimes) {
    // Enough keys for an unstable sort to shuffle equal times; value = order of arrival.
    std::vector<Keyframe> keys;
    for (int i = 0; i < 40; ++i)
        keys.push_back(Keyframe{static_cast<float>((i * 7) % 4), static_cast<float>(i)});
    AnimationCurve built(keys);
    AnimationCurve added;
    for (const Keyframe& key : keys)
        added.AddKey(key);
    for (const AnimationCurve* curve : {&built, &added}) {
        ASSERT_EQ(curve->length(), keys.size());
        for (std::size_t i = 1; i < curve->length(); ++i) {
            SCOPED_TRACE(i);
            const Keyframe& before = curve->keys()[i - 1];
            const Keyframe& after = curve->keys()[i];
            EXPECT_TRUE(before.time < after.time ||
                        (before.time == after.time && before.value < after.value));
        }
    }
}

} // namespace
} // namespace kt
