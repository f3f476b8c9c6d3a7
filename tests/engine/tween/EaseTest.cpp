// The ease curves: each pinned at a few points against its formula, the ends, and the shapes of the two
// curves of our own (spring and punch).
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kt {
namespace {

TEST(Ease, EachCurveFollowsItsFormula) {
    // Values at t = 0.15, 0.4 and 0.85, worked out from the formulas outside the engine; one row per
    // code, in code order.
    struct Case {
        Ease ease;
        double at[3];
    };
    // The row index is the curve's code, so a new curve needs its row at the matching place. As
    // examples, InQuad at 0.4 is 0.4 squared = 0.16, OutQuad is 1 - 0.6 squared = 0.64, and
    // InOutQuad at 0.85 is 1 - 2 * 0.15 squared = 0.955.
    const std::vector<Case> cases = {
        {Ease::InQuad, {0.0225, 0.16, 0.7225}},
        {Ease::OutQuad, {0.2775, 0.64, 0.9775}},
        {Ease::InOutQuad, {0.045, 0.32, 0.955}},
        {Ease::InCubic, {0.003375, 0.064, 0.614125}},
        {Ease::OutCubic, {0.385875, 0.784, 0.996625}},
        {Ease::InOutCubic, {0.0135, 0.256, 0.9865}},
        {Ease::InQuart, {0.00050625, 0.0256, 0.52200625}},
        {Ease::OutQuart, {0.47799375, 0.8704, 0.99949375}},
        {Ease::InOutQuart, {0.00405, 0.2048, 0.99595}},
        {Ease::InQuint, {7.59375e-05, 0.01024, 0.443705312}},
        {Ease::OutQuint, {0.556294688, 0.92224, 0.999924062}},
        {Ease::InOutQuint, {0.001215, 0.16384, 0.998785}},
        {Ease::InSine, {0.0276300796, 0.190983006, 0.766554636}},
        {Ease::OutSine, {0.233445364, 0.587785252, 0.97236992}},
        {Ease::InOutSine, {0.0544967379, 0.345491503, 0.945503262}},
        {Ease::InExpo, {0.00276213586, 0.015625, 0.353553391}},
        {Ease::OutExpo, {0.646446609, 0.9375, 0.997237864}},
        {Ease::InOutExpo, {0.00390625, 0.125, 0.99609375}},
        {Ease::InCirc, {0.0113140033, 0.083484861, 0.473217312}},
        {Ease::OutCirc, {0.526782688, 0.8, 0.988685997}},
        {Ease::InOutCirc, {0.0230303993, 0.2, 0.976969601}},
        {Ease::Linear, {0.15, 0.4, 0.85}},
        {Ease::Spring, {1.24436494, 0.945569228, 0.999353342}},
        {Ease::InBounce, {0.05484375, 0.2275, 0.82984375}},
        {Ease::OutBounce, {0.17015625, 0.91, 0.94515625}},
        {Ease::InOutBounce, {0.0346875, 0.34875, 0.9653125}},
        {Ease::InBack, {-0.0291677175, -0.09935168, 0.429716267}},
        {Ease::OutBack, {0.570283733, 1.02902752, 1.02916772}},
        {Ease::InOutBack, {-0.0682396492, 0.089925792, 1.06823965}},
        {Ease::InElastic, {0.00138106793, 0.015625, -0.353553391}},
        {Ease::OutElastic, {1.35355339, 1.03125, 0.998618932}},
        {Ease::InOutElastic, {-0.0036706743, -0.117461578, 1.00367067}},
        {Ease::Punch, {-0.112381491, 0.155341162, -0.00683392548}},
    };
    // Stops here if a curve has no row, since the loop below would otherwise pass over it without
    // a word.
    ASSERT_EQ(static_cast<int>(cases.size()), kEaseCount);
    const double points[3] = {0.15, 0.4, 0.85};
    for (size_t code = 0; code < cases.size(); ++code) {
        const Case& c = cases[code];
        SCOPED_TRACE(EaseName(c.ease));
        EXPECT_EQ(EaseCode(c.ease), static_cast<int>(code));
        EXPECT_EQ(EaseFromCode(static_cast<int>(code)), c.ease);
        // The table is rounded to about nine significant digits, which the tolerance of 1e-7
        // leaves room for.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(ApplyEase(c.ease, points[i]), c.at[i], 1e-7) << "t = " << points[i];
    }
}

TEST(Ease, CurvesRunFromStartToEndAndClampProgress) {
    for (int code = 0; code < kEaseCount; ++code) {
        // Every code from 0 to kEaseCount - 1 must give a curve, or this dereference has nothing
        // to read; the codes just outside are checked after the loop.
        const Ease ease = *EaseFromCode(code);
        SCOPED_TRACE(EaseName(ease));
        // The ends are compared exactly, so a curve may not stop a rounding error short of 0 or 1.
        // Punch is the one that comes back to 0.
        EXPECT_EQ(ApplyEase(ease, 0.0), 0.0);
        EXPECT_EQ(ApplyEase(ease, 1.0), ease == Ease::Punch ? 0.0 : 1.0);
        EXPECT_EQ(ApplyEase(ease, -0.5), ApplyEase(ease, 0.0));
        EXPECT_EQ(ApplyEase(ease, 1.5), ApplyEase(ease, 1.0));
    }
    EXPECT_FALSE(EaseFromCode(-1));
    EXPECT_FALSE(EaseFromCode(kEaseCount));
}

// The turning points of f(t) - rest over 0..1, sampled finely: (t, f(t) - rest) at each local extremum.
std::vector<std::pair<double, double>> Extremes(Ease ease, double rest) {
    // Slides a window of three neighbouring samples over the curve. The samples at t = 0 and t = 1
    // are never the middle one, so the ends are not reported.
    std::vector<std::pair<double, double>> found;
    constexpr int kSteps = 20000;
    double before = ApplyEase(ease, 0.0) - rest;
    double here = ApplyEase(ease, 1.0 / kSteps) - rest;
    for (int i = 2; i <= kSteps; ++i) {
        const double next = ApplyEase(ease, static_cast<double>(i) / kSteps) - rest;
        // One comparison is strict and the other is not, so a flat top is reported once, at its
        // first sample: 0.1, 0.3, 0.3, 0.2 gives one entry. The middle sample is number i - 1,
        // hence the time stored.
        if ((here > before && here >= next) || (here < before && here <= next))
            found.emplace_back(static_cast<double>(i - 1) / kSteps, here);
        before = here;
        here = next;
    }
    return found;
}

TEST(Ease, SpringOvershootsAndSettlesOntoTheEndInADampedSwing) {
    const auto swings = Extremes(Ease::Spring, 1.0);
    // The swings are indexed below, so an empty or very short list has to end the test here.
    ASSERT_GE(swings.size(), 3u);
    EXPECT_GT(swings[0].second, 0.2) << "the first swing shoots well past the end";
    for (size_t i = 1; i < swings.size(); ++i) {
        SCOPED_TRACE(swings[i].first);
        EXPECT_LT(swings[i].second * swings[i - 1].second, 0.0) << "swings alternate about the end";
        EXPECT_LT(std::abs(swings[i].second), std::abs(swings[i - 1].second)) << "and die down";
    }
    // The tail has to stay close to the end as well as swing about it; at 0.85, for instance, the
    // curve is about 0.00065 away.
    for (double t = 0.8; t <= 1.0; t += 0.01)
        EXPECT_NEAR(ApplyEase(Ease::Spring, t), 1.0, 0.003) << t;
}

TEST(Ease, PunchSwingsOutByItsAmplitudeAndDiesAwayToTheStart) {
    // Punch rests at its start value, so its swings are measured from 0 and not from 1 as for the
    // spring.
    const auto swings = Extremes(Ease::Punch, 0.0);
    ASSERT_EQ(swings.size(), 7u);
    // Samples lie 1/20000 = 0.00005 apart, so the position of a peak is known far more finely than
    // this tolerance.
    EXPECT_NEAR(swings[0].first, 0.0633, 1e-3);
    EXPECT_NEAR(swings[0].second, 1.0, 1e-6) << "the first swing reaches the full amplitude";
    for (size_t i = 1; i < swings.size(); ++i) {
        SCOPED_TRACE(swings[i].first);
        EXPECT_LT(swings[i].second * swings[i - 1].second, 0.0);
        // Seven swings make six steps; from a first swing of 1, six factors below 0.6 leave less
        // than 0.047, which agrees with the bound on the last swing.
        EXPECT_LT(std::abs(swings[i].second), 0.6 * std::abs(swings[i - 1].second));
    }
    EXPECT_LT(std::abs(swings.back().second), 0.05);
}

} // namespace
} // namespace kt
