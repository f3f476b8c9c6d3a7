// Splines: the curve through the points, its arc-length parameter, the nearest-place search, the frame
// (tangent, roll, up) and the refusal of bad points.
#include "TestEngine.h"
#include "TestMath.h"

#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/Log.h"
#include "engine/services/Random.h"
#include "engine/spline/Spline.h"
#include "engine/spline/SplineShapes.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace kt {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Spline answers are compared to 0.1 mm unless a test says otherwise.
void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-4f) {
    test::ExpectNear(actual, expected, tolerance);
}

bool IsFinite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::vector<SplinePoint> Line(glm::vec3 from, glm::vec3 to, float fromRoll = 0.0f, float toRoll = 0.0f) {
    return {{from, fromRoll}, {to, toRoll}};
}

// Evenly spaced points on a circle about the origin in the xz plane, from +x towards +z.
std::vector<SplinePoint> Circle(float radius, int count) {
    std::vector<SplinePoint> points;
    for (int i = 0; i < count; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(count);
        points.push_back({{radius * std::cos(a), 0.0f, radius * std::sin(a)}});
    }
    return points;
}

// A narrow U: up the arm at x = -0.5 from z = 0 to 3, round a half circle, down the arm at x = +0.5.
std::vector<SplinePoint> UCoping() {
    const float r = 0.5f, d = 0.5f * std::numbers::sqrt2_v<float> * r;
    return {{{-r, 0, 0}},    {{-r, 0, 1}}, {{-r, 0, 2}}, {{-r, 0, 3}}, {{-d, 0, 3 + d}}, {{0, 0, 3 + r}},
            {{d, 0, 3 + d}}, {{r, 0, 3}},  {{r, 0, 2}},  {{r, 0, 1}},  {{r, 0, 0}}};
}

using kt::splineshapes::Coping20;

// The centripetal Catmull-Rom point between p1 and p2 by the Barry-Goldman pyramid, in double: an
// independent statement of the curve the spline should follow.
glm::dvec3 BarryGoldman(glm::dvec3 p0, glm::dvec3 p1, glm::dvec3 p2, glm::dvec3 p3, double u) {
    const double t0 = 0.0;
    const double t1 = t0 + std::sqrt(glm::distance(p0, p1));
    const double t2 = t1 + std::sqrt(glm::distance(p1, p2));
    const double t3 = t2 + std::sqrt(glm::distance(p2, p3));
    const double t = t1 + u * (t2 - t1);
    const auto mix = [t](glm::dvec3 a, glm::dvec3 b, double ta, double tb) {
        return (tb - t) / (tb - ta) * a + (t - ta) / (tb - ta) * b;
    };
    const glm::dvec3 a1 = mix(p0, p1, t0, t1), a2 = mix(p1, p2, t1, t2), a3 = mix(p2, p3, t2, t3);
    const glm::dvec3 b1 = mix(a1, a2, t0, t2), b2 = mix(a2, a3, t1, t3);
    return mix(b1, b2, t1, t2);
}

// The smallest distance from p to the curve, by walking it: 2,000 steps, then 200 finer steps over every
// step that could hold a nearer place (no place within a step is nearer than its ends less half a step).
float BruteForceDistance(const Spline& spline, glm::vec3 p) {
    constexpr int kSteps = 2000, kFine = 200;
    std::vector<float> coarse(kSteps + 1);
    for (int i = 0; i <= kSteps; ++i)
        coarse[static_cast<size_t>(i)] = glm::distance(spline.GetPosition(static_cast<float>(i) / kSteps), p);
    const float nearestSample = *std::min_element(coarse.begin(), coarse.end());
    const float halfStep = 0.5f * spline.length() / kSteps;
    float nearest = nearestSample;
    for (int i = 0; i < kSteps; ++i) {
        if (std::min(coarse[static_cast<size_t>(i)], coarse[static_cast<size_t>(i) + 1]) - halfStep >
            nearestSample)
            continue;
        for (int f = 1; f < kFine; ++f) {
            const float t = (static_cast<float>(i) + static_cast<float>(f) / kFine) / kSteps;
            nearest = std::min(nearest, glm::distance(spline.GetPosition(t), p));
        }
    }
    return nearest;
}

class Splines : public ::testing::Test {
protected:
    Spline& Make(const std::vector<SplinePoint>& points, bool closed = false) {
        Spline* spline = GameObject::Create("Rail")->AddComponent<Spline>();
        const Status set = spline->SetPoints(points, closed);
        EXPECT_TRUE(set.ok()) << set.error().message;
        return *spline;
    }

    Engine engine{test::Options()};
};

TEST_F(Splines, NearestOnAStraightRailIsExactAtAndBeyondTheEnds) {
    const Spline& rail = Make(Line({0, 0, 0}, {10, 0, 0}));
    struct Case {
        glm::vec3 point;
        float t;
    };
    for (const Case& c :
         {Case{{0, 0, 0}, 0.0f}, Case{{-5, 1, 0}, 0.0f}, Case{{-0.001f, -3, 2}, 0.0f}, Case{{10, 0, 0}, 1.0f},
          Case{{15, 0, 3}, 1.0f}, Case{{10.001f, 2, -1}, 1.0f}, Case{{2.5f, 1, 0}, 0.25f},
          Case{{7.5f, -2, 1}, 0.75f}, Case{{9.99f, 0, 4}, 0.999f}}) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y << ", " << c.point.z);
        const float t = rail.GetNearestParameter(c.point);
        if (c.t == 0.0f || c.t == 1.0f)
            EXPECT_EQ(t, c.t); // exactly, not 0.99999
        else
            EXPECT_NEAR(t, c.t, 1e-5f);
    }
}

TEST_F(Splines, NearestOnAClosedCircleFollowsTheAngleAndWraps) {
    const Spline& loop = Make(Circle(3.0f, 12), true);
    for (float radius : {3.0f, 1.5f, 4.5f}) { // on, inside and outside the circle
        for (float turn : {0.0f, 0.01f, 0.2f, 0.37f, 0.5f, 0.75f, 0.99f}) { // fractions of a full turn
            SCOPED_TRACE(testing::Message() << "radius " << radius << " turn " << turn);
            const float a = 2.0f * kPi * turn;
            const float t = loop.GetNearestParameter({radius * std::cos(a), 0.2f, radius * std::sin(a)});
            EXPECT_GE(t, 0.0f);
            EXPECT_LT(t, 1.0f);
            EXPECT_NEAR(std::remainder(t - turn, 1.0f), 0.0f, 3e-3f);
        }
    }
    // The parameter wraps: there are no ends.
    ExpectNear(loop.GetPosition(0.0f), {3, 0, 0});
    ExpectNear(loop.GetPosition(1.0f), {3, 0, 0});
    ExpectNear(loop.GetPosition(1.25f), loop.GetPosition(0.25f));
    ExpectNear(loop.GetPosition(-0.25f), loop.GetPosition(0.75f));
    ExpectNear(loop.GetTangent(0.0f), {0, 0, 1}, 1e-3f);
    EXPECT_NEAR(loop.length(), 2.0f * kPi * 3.0f, 0.01f * 2.0f * kPi * 3.0f);
}

TEST_F(Splines, NearestOnAUCopingStaysOnTheNearArm) {
    const Spline& u = Make(UCoping());
    const float total = u.length();
    struct Case {
        glm::vec3 point;
        float t;
    };
    for (const Case& c :
         {Case{{-0.3f, 0, 0.05f}, 0.05f / total}, // inside the U, by the start of the near arm
          Case{{-0.01f, 0, 0.4f}, 0.4f / total},  // all but halfway between the arms
          Case{{-0.05f, 0.3f, -0.3f}, 0.0f},      // before the start, nearer it than the far end
          Case{{0.05f, 0.3f, -0.3f}, 1.0f},       // and the mirror image: nearer the far end
          Case{{-0.02f, 0, 1.5f}, 1.5f / total},  // deep inside, the arms nearly equidistant
          Case{{0.0f, 0, 3.2f}, 0.5f}}) {         // under the middle of the bend
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y << ", " << c.point.z);
        const float t = u.GetNearestParameter(c.point);
        if (c.t == 0.0f || c.t == 1.0f)
            EXPECT_EQ(t, c.t);
        else
            EXPECT_NEAR(t, c.t, 1e-4f);
    }
}

TEST_F(Splines, NearestIsAsCloseAsADenseBruteForceWalk) {
    struct Case {
        const char* name;
        std::vector<SplinePoint> points;
        bool closed;
        std::vector<glm::vec3> awkward; // points known to mislead a simpler search
    };
    Random::InitState(20240611);
    for (const Case& c :
         {Case{"U coping", UCoping(), false, {{0.0f, 0.0f, 3.0f}, {0.0f, 0.2f, 0.5f}}},
          // 2 m off the start, where the distance has two minima a chord apart; and inside the bowl, where
          // two stretches almost a metre apart are almost equally near and the chords favour the farther
          Case{"bowl coping",
               Coping20(),
               false,
               {{7.343793f, 1.458378f, -0.2366517f},
                {-4.689516f, 1.192665f, 2.951961f},
                {0.1616817f, -1.002591f, 3.818875f}}},
          // by the centre, where all of the loop is almost equally near
          Case{"circle", Circle(2.0f, 7), true, {{0.01f, 0.5f, 0.02f}, {0.0f, -1.0f, 0.0f}}}}) {
        SCOPED_TRACE(c.name);
        const Spline& spline = Make(c.points, c.closed);
        for (glm::vec3 p : c.awkward) {
            SCOPED_TRACE(testing::Message() << p.x << ", " << p.y << ", " << p.z);
            const float found = glm::distance(spline.GetPosition(spline.GetNearestParameter(p)), p);
            EXPECT_LE(found, BruteForceDistance(spline, p) + 1e-5f);
        }
        for (int i = 0; i < 80; ++i) {
            // Mostly within a metre of the curve. A fifth around the ends; a fifth 2 to 6 m off, where the
            // distance changes so slowly along the curve that the nearest chord can be chords away from
            // the nearest place.
            glm::vec3 p = spline.GetPosition(Random::Value()) + Random::InsideUnitSphere();
            if (i % 5 == 0) {
                const float end = static_cast<float>(i % 2);
                p = spline.GetPosition(end) +
                    (end == 0.0f ? -1.0f : 1.0f) * spline.GetTangent(end) * Random::Range(0.0f, 1.0f) +
                    0.3f * Random::InsideUnitSphere();
            } else if (i % 5 == 1) {
                p = spline.GetPosition(Random::Value()) + Random::Range(2.0f, 6.0f) * Random::OnUnitSphere();
            }
            SCOPED_TRACE(testing::Message() << p.x << ", " << p.y << ", " << p.z);
            const float found = glm::distance(spline.GetPosition(spline.GetNearestParameter(p)), p);
            EXPECT_LE(found, BruteForceDistance(spline, p) + 1e-5f);
        }
    }
}

TEST_F(Splines, CurveIsTheCentripetalCatmullRomWithMirroredEnds) {
    struct Case {
        const char* name;
        std::vector<SplinePoint> points;
        bool closed;
    };
    for (const Case& c :
         {Case{"open coping", Coping20(), false},
          Case{"uneven loop", {{{0, 0, 0}}, {{4, 0, 0.5f}}, {{4.5f, 1, 3}}, {{1, 0, 2}}}, true}}) {
        SCOPED_TRACE(c.name);
        const Spline& spline = Make(c.points, c.closed);
        const int n = static_cast<int>(c.points.size());
        const auto at = [&](int i) {
            if (c.closed) return glm::dvec3(c.points[static_cast<size_t>((i + n) % n)].position);
            if (i < 0) return 2.0 * glm::dvec3(c.points[0].position) - glm::dvec3(c.points[1].position);
            if (i >= n)
                return 2.0 * glm::dvec3(c.points[static_cast<size_t>(n - 1)].position) -
                       glm::dvec3(c.points[static_cast<size_t>(n - 2)].position);
            return glm::dvec3(c.points[static_cast<size_t>(i)].position);
        };
        const int segments = c.closed ? n : n - 1;
        for (int s = 0; s < segments; ++s)
            for (double u : {0.0, 0.3, 0.5, 0.8}) {
                const glm::vec3 expected(BarryGoldman(at(s - 1), at(s), at(s + 1), at(s + 2), u));
                SCOPED_TRACE(testing::Message() << "segment " << s << " u " << u);
                ExpectNear(spline.GetPosition(spline.GetNearestParameter(expected)), expected, 1e-4f);
            }
    }
}

TEST_F(Splines, ParameterIsProportionalToArcLength) {
    // Along a line the arc length is plain to see, however unevenly the points are spaced.
    const Spline& uneven = Make({{{0, 0, 0}}, {{1, 0, 0}}, {{10, 0, 0}}});
    EXPECT_NEAR(uneven.length(), 10.0f, 1e-4f);
    for (float t : {0.0f, 0.05f, 0.1f, 0.25f, 0.6f, 1.0f}) {
        SCOPED_TRACE(t);
        ExpectNear(uneven.GetPosition(t), {10.0f * t, 0, 0}, 1e-4f);
    }
    ExpectNear(Make(Line({0, 1, 0}, {0, 1, 8})).GetPosition(0.25f), {0, 1, 2}, 1e-5f);

    // Round a curved coping: walk it in fine steps and compare the distance covered with t * length.
    const Spline& coping = Make(Coping20());
    const float total = coping.length();
    constexpr int kSteps = 4000;
    double walked = 0.0;
    float worst = 0.0f;
    glm::vec3 previous = coping.GetPosition(0.0f);
    for (int i = 1; i <= kSteps; ++i) {
        const float t = static_cast<float>(i) / kSteps;
        const glm::vec3 here = coping.GetPosition(t);
        walked += glm::distance(previous, here);
        previous = here;
        worst = std::max(worst, std::abs(static_cast<float>(walked) - t * total));
    }
    EXPECT_NEAR(walked, total, 1e-4 * total);
    EXPECT_LT(worst, 1e-4f * total);
}

TEST_F(Splines, TangentAndUpFollowTheRollInTheLeftHandedFrame) {
    // Positive roll turns up towards the left of the direction of travel, as an object's Euler z roll
    // does: travelling +z (forward) up turns to -x; travelling +x it turns to +z.
    struct Case {
        const char* name;
        std::vector<SplinePoint> points;
        float t;
        glm::vec3 tangent;
        glm::vec3 up;
        bool closed = false;
    };
    const glm::vec3 leftUp = glm::normalize(glm::vec3(-1, 1, 0));
    for (const Case& c :
         {Case{"forward, no roll yet", Line({0, 0, 0}, {0, 0, 4}, 0, 90), 0.0f, {0, 0, 1}, {0, 1, 0}},
          Case{"forward, half rolled", Line({0, 0, 0}, {0, 0, 4}, 0, 90), 0.5f, {0, 0, 1}, leftUp},
          Case{"forward, rolled 90", Line({0, 0, 0}, {0, 0, 4}, 0, 90), 1.0f, {0, 0, 1}, {-1, 0, 0}},
          Case{"right, rolled 90", Line({0, 0, 0}, {4, 0, 0}, 0, 90), 1.0f, {1, 0, 0}, {0, 0, 1}},
          Case{"rolled -90", Line({0, 0, 0}, {0, 0, 4}, -90, -90), 0.3f, {0, 0, 1}, {1, 0, 0}},
          Case{"up a slope", Line({0, 0, 0}, {4, 4, 0}), 0.5f, glm::normalize(glm::vec3(1, 1, 0)), leftUp},
          // Straight up: world forward stands in for world up, then the roll turns it.
          Case{"vertical", Line({0, 0, 0}, {0, 3, 0}, 0, 90), 0.0f, {0, 1, 0}, {0, 0, 1}},
          Case{"vertical, rolled 90", Line({0, 0, 0}, {0, 3, 0}, 0, 90), 1.0f, {0, 1, 0}, {1, 0, 0}},
          Case{"round a loop", Circle(3.0f, 12), 0.25f, {-1, 0, 0}, {0, 1, 0}, true}}) {
        SCOPED_TRACE(c.name);
        const Spline& spline = Make(c.points, c.closed);
        ExpectNear(spline.GetTangent(c.t), c.tangent, 1e-3f);
        ExpectNear(spline.GetUp(c.t), c.up, 1e-3f);
        EXPECT_NEAR(glm::dot(spline.GetUp(c.t), spline.GetTangent(c.t)), 0.0f, 1e-5f);
    }
}

TEST_F(Splines, RollIsLinearInArcLengthBetweenItsPoints) {
    // Points 1 m and then 9 m apart: halfway along each stretch is halfway between its rolls.
    const Spline& rail = Make({{{0, 0, 0}, 0.0f}, {{1, 0, 0}, 90.0f}, {{10, 0, 0}, -30.0f}});
    struct Case {
        float x;
        float roll;
    };
    for (const Case& c :
         {Case{0.0f, 0.0f}, Case{0.5f, 45.0f}, Case{1.0f, 90.0f}, Case{5.5f, 30.0f}, Case{10.0f, -30.0f}}) {
        SCOPED_TRACE(c.x);
        EXPECT_NEAR(rail.GetRoll(c.x / 10.0f), c.roll, 0.05f);
    }
    // On a loop the last stretch runs from the last point's roll back to the first one's.
    std::vector<SplinePoint> square = {{{0, 0, 0}, 10.0f}, {{4, 0, 0}}, {{4, 0, 4}}, {{0, 0, 4}, 50.0f}};
    const Spline& loop = Make(square, true);
    EXPECT_NEAR(loop.GetRoll(loop.GetNearestParameter({0, 0, 2})), 30.0f, 0.05f);
}

TEST_F(Splines, WorldAnswersFollowTheTransformAndLocalTangentsDoNot) {
    Spline& rail = Make(Line({0, 0, 0}, {0, 0, 4}));
    Transform& pose = rail.transform();
    pose.SetPosition({5, 0, 0});
    pose.SetRotation(Euler(0, 90, 0)); // forward turns to +x
    pose.SetLocalScale({2, 2, 2});
    EXPECT_NEAR(rail.length(), 8.0f, 1e-4f);
    ExpectNear(rail.GetPosition(0.5f), {9, 0, 0});
    ExpectNear(rail.GetTangent(0.5f), {1, 0, 0});
    ExpectNear(rail.GetTangentLocal(0.5f), {0, 0, 1});
    ExpectNear(rail.GetUp(0.5f), {0, 1, 0});
    EXPECT_NEAR(rail.GetNearestParameter({9, 3, 1}), 0.5f, 1e-5f);

    // Moved after a query: the answers move with it.
    pose.SetPosition({0, 2, 0});
    ExpectNear(rail.GetPosition(0.0f), {0, 2, 0});
    EXPECT_EQ(rail.GetNearestParameter({-1, 2, 0}), 0.0f);

    // A stretched object: the world tangent is the stretched curve's, not the local one turned.
    Spline& diagonal = Make(Line({0, 0, 0}, {1, 0, 1}));
    diagonal.transform().SetLocalScale({1, 1, 3});
    ExpectNear(diagonal.GetTangent(0.3f), glm::normalize(glm::vec3(1, 0, 3)));
    ExpectNear(diagonal.GetTangentLocal(0.3f), glm::normalize(glm::vec3(1, 0, 1)));
    EXPECT_NEAR(diagonal.length(), std::sqrt(10.0f), 1e-4f);

    // Under a parent, the whole chain applies.
    GameObject* ramp = GameObject::Create("Ramp");
    ramp->transform().SetPosition({0, 1, 0});
    ramp->transform().SetRotation(Euler(0, -90, 0)); // forward turns to -x
    Spline& coping = Make(Line({0, 0, 0}, {0, 0, 2}));
    coping.transform().SetParent(&ramp->transform(), false);
    ExpectNear(coping.GetPosition(1.0f), {-2, 1, 0});
    ExpectNear(coping.GetTangent(1.0f), {-1, 0, 0});
}

TEST_F(Splines, BadPointsAreRefusedAndAnsweredFromTheObjectsPose) {
    struct Case {
        std::vector<SplinePoint> points;
        bool closed;
        const char* error;
    };
    const std::vector<Case> cases = {
        {{}, false, "object 'Rail' component 'Spline': a spline needs at least 2 points, got 0"},
        {{{{1, 0, 0}}}, false, "object 'Rail' component 'Spline': a spline needs at least 2 points, got 1"},
        {Line({0, 0, 0}, {1, 0, 0}), true,
         "object 'Rail' component 'Spline': a closed spline needs at least 3 points, got 2"},
        {{{{0, 0, 0}}, {{1, 0, 0}}, {{2, 0, 0}}, {{2, 0, 0.0005f}}},
         false,
         "object 'Rail' component 'Spline' point 3: coincident with point 2"},
        {{{{0, 0, 0}}, {{1, 0, 0}}, {{1, 0, 1}}, {{0, 0, 0}}},
         true,
         "object 'Rail' component 'Spline' point 3: coincident with point 0 (a closed spline joins its last "
         "point "
         "to its first by itself)"},
        {{{{0, 0, 0}}, {{kNaN, 0, 0}}},
         false,
         "object 'Rail' component 'Spline' point 1: position is not finite"},
        {{{{0, 0, 0}}, {{1, kInf, 0}}},
         false,
         "object 'Rail' component 'Spline' point 1: position is not finite"},
        {{{{0, 0, 0}}, {{1, 0, 0}}, {{2, 0, 0}, kNaN}},
         false,
         "object 'Rail' component 'Spline' point 2: roll is not finite"},
        {{{{0, 0, 0}}, {{1e6f, 0, 0}}},
         false,
         "object 'Rail' component 'Spline' point 1: position lies more than 100000 m from the object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        Spline* spline = GameObject::Create("Rail")->AddComponent<Spline>();
        Transform& pose = spline->transform();
        pose.SetPosition({1, 2, 3});
        pose.SetRotation(Euler(0, 90, 0));
        const Status set = spline->SetPoints(c.points, c.closed);
        ASSERT_FALSE(set.ok());
        EXPECT_EQ(set.error().message, c.error);
        EXPECT_FALSE(spline->isValid());
        for (float t : {0.0f, 0.5f, 1.0f, kNaN}) {
            ExpectNear(spline->GetPosition(t), {1, 2, 3});
            ExpectNear(spline->GetTangent(t), {1, 0, 0});
            ExpectNear(spline->GetTangentLocal(t), {0, 0, 1});
            ExpectNear(spline->GetUp(t), {0, 1, 0});
        }
        EXPECT_EQ(spline->GetNearestParameter({4, 5, 6}), 0.0f);
        EXPECT_EQ(spline->length(), 0.0f);
        // Good points afterwards bring it back.
        EXPECT_TRUE(spline->SetPoints(Line({0, 0, 0}, {0, 0, 1}), false).ok());
        ExpectNear(spline->GetPosition(1.0f), {2, 2, 3});
    }
}

TEST_F(Splines, AwkwardButValidShapesNeverAnswerNaN) {
    struct Case {
        const char* name;
        std::vector<SplinePoint> points;
        glm::vec3 scale;
    };
    for (const Case& c :
         {Case{"hairpin", {{{0, 0, 0}}, {{0, 0, 2}}, {{0, 0, 0}}}, {1, 1, 1}},
          Case{"vertical", Line({0, 0, 0}, {0, 3, 0}), {1, 1, 1}},
          Case{"two millimetres apart", {{{0, 0, 0}}, {{0.002f, 0, 0}}, {{1, 0, 0}}}, {1, 1, 1}},
          Case{"flattened to nothing", Line({0, 0, 0}, {0, 0, 2}), {0, 0, 0}},
          Case{"flattened into a plane", Line({0, 0, 0}, {0, 3, 0}), {1, 0, 1}}}) {
        SCOPED_TRACE(c.name);
        Spline& spline = Make(c.points);
        spline.transform().SetLocalScale(c.scale);
        for (float t : {-1.0f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 2.0f, kNaN, kInf, -kInf}) {
            SCOPED_TRACE(t);
            EXPECT_TRUE(IsFinite(spline.GetPosition(t)));
            EXPECT_NEAR(glm::length(spline.GetTangent(t)), 1.0f, 1e-4f);
            EXPECT_NEAR(glm::length(spline.GetTangentLocal(t)), 1.0f, 1e-4f);
            EXPECT_NEAR(glm::length(spline.GetUp(t)), 1.0f, 1e-4f);
            EXPECT_NEAR(glm::dot(spline.GetUp(t), spline.GetTangent(t)), 0.0f, 1e-4f);
        }
        for (glm::vec3 p :
             {glm::vec3(0, 0, 1), glm::vec3(5, -5, 5), glm::vec3(kNaN, 0, 0), glm::vec3(kInf, 0, 0)}) {
            const float t = spline.GetNearestParameter(p);
            EXPECT_GE(t, 0.0f);
            EXPECT_LE(t, 1.0f);
        }
        EXPECT_TRUE(std::isfinite(spline.length()));
    }
}

TEST_F(Splines, ReadFromDataAndABadOneIsLoggedOnce) {
    const std::string text = R"({"objects": [
        {"name": "Rail", "position": [1, 0, 0], "components": [{"type": "Spline", "fields": {
            "points": [{"position": [0, 0, 0], "roll": 0}, {"position": [0, 0, 4], "roll": 90}]}}]},
        {"name": "Bowl", "components": [{"type": "Spline", "fields": {"closed": true,
            "points": [{"position": [3, 0, 0]}, {"position": [0, 0, 3]}, {"position": [-3, 0, 0]},
                       {"position": [0, 0, -3]}]}}]},
        {"name": "Broken", "components": [{"type": "Spline", "fields": {
            "points": [{"position": [0, 0, 0]}, {"position": [1, 0, 0]}, {"position": [1, 0, 0]}]}}]}]})";
    ScopedLogCapture log;
    auto source = JsonSource::Parse(text, "inline.json");
    ASSERT_TRUE(source.ok()) << source.error().message;
    auto built = SceneBuilder::Build(
        source.value(), [this](const std::string& name) { return engine.scenes().GetTemplate(name); });
    ASSERT_TRUE(built.ok()) << built.error().message;
    SceneBuilder::Awaken(built.value());

    const Spline* rail = built.value().roots[0]->GetComponent<Spline>();
    ASSERT_TRUE(rail->isValid());
    ExpectNear(rail->GetPosition(0.5f), {1, 0, 2});
    ExpectNear(rail->GetUp(1.0f), {-1, 0, 0});
    const Spline* bowl = built.value().roots[1]->GetComponent<Spline>();
    ASSERT_TRUE(bowl->isValid());
    EXPECT_TRUE(bowl->isClosed());
    ExpectNear(bowl->GetPosition(1.0f), {3, 0, 0});

    const Spline* broken = built.value().roots[2]->GetComponent<Spline>();
    EXPECT_FALSE(broken->isValid());
    (void)broken->GetNearestParameter({0, 0, 0});
    (void)broken->GetPosition(0.5f);
    engine.RunFrames(3, 1.0 / 60.0);
    EXPECT_EQ(log.sink().Count("object 'Broken' component 'Spline' point 2: coincident with point 1"), 1);
}

} // namespace
} // namespace kt
