// A low rail on posts: locking on beside a post and letting go anywhere along the rail never crash.
// The posts reach above the floor of the rider's crash box when it stands on the ground, as the park's
// rail posts do, so a rider set down on the rail's line, or checked there before it is on the rail,
// meets one.
#include "RiderTestWorld.h"

namespace kt::ridertest {
namespace {

constexpr float kRailTop = 0.2f;
constexpr float kPostBelowTop = 0.02f; // the posts reach into the rail
constexpr float kPostSpacing = 2.4f;

class RailPosts : public RiderWorld {
protected:
    // Level ground, a rail `top` high along z at x = 0 from z = -8 to 8 and posts every 2.4 m under it
    // (z = 0 is one).
    void Build(float top = kRailTop) {
        NewWorld();
        Plane();
        Rail({0, top, -8}, {0, top, 8});
        const float post = top - kPostBelowTop;
        for (int k = -3; k <= 3; ++k)
            Box("Post", "Crash", {0, 0.5f * post, kPostSpacing * static_cast<float>(k)},
                {0.04f, post, 0.04f});
    }
    // Level ground and a rail `kRailTop` high bending towards +x: from (0, kRailTop, 0), heading +z, along
    // a circle of radius `kBendRadius` about (kBendRadius, 0, 0) for 10 m, with posts every 2.1 m under it.
    static constexpr float kBendRadius = 9.5f;
    static glm::vec3 OnBend(float s) {
        const float a = s / kBendRadius;
        return {kBendRadius * (1.0f - std::cos(a)), kRailTop, kBendRadius * std::sin(a)};
    }
    void BuildBend() {
        NewWorld();
        Plane();
        std::vector<SplinePoint> points;
        for (int i = 0; i <= 16; ++i)
            points.push_back({OnBend(10.0f * static_cast<float>(i) / 16.0f), 0.0f});
        GameObject* object = Object("Bent Rail", "GrindSpline");
        auto* spline = object->AddComponent<Spline>();
        ASSERT_TRUE(spline->SetPoints(points, false).ok());
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            auto* box = object->AddComponent<BoxCollider>();
            box->center = 0.5f * (points[i].position + points[i + 1].position);
            box->size = glm::abs(points[i + 1].position - points[i].position) + glm::vec3(0.1f);
            box->OnValidate();
        }
        auto* grind = object->AddComponent<GrindSpline>();
        grind->splineType = GrindSpline::SplineType::Rail;
        grind->spline = Ref<Spline>(spline);
        const float post = kRailTop - kPostBelowTop;
        for (int k = 0; k < 5; ++k) {
            const glm::vec3 p = OnBend(0.8f + 2.1f * static_cast<float>(k));
            Box("Post", "Crash", {p.x, 0.5f * post, p.z}, {0.04f, post, 0.04f});
        }
    }
    // A grounded rider facing +z whose trick input has turned steady, put at `position` with
    // `velocity`, requesting the grind.
    PMC* LockOn(glm::vec3 position, glm::vec3 velocity) {
        PMC* r = RiderIn(State::Grounded, {0, 0, -20});
        Steps(6);
        r->transform().SetPosition(position);
        r->velocity = velocity;
        Step({.held = {"Grind"}});
        return r;
    }
    // Ticks with `input` until the rider is no longer `state`; -1 after `limit`.
    int TicksIn(PMC* r, State state, const FrameInput& input, int limit) {
        for (int tick = 0; tick < limit; ++tick) {
            if (r->state != state) return tick;
            Step(input);
        }
        return -1;
    }
};

// Let go partway (at several places between the posts), or held until the grind dies away: the rider
// comes down beside the rail on the side it locked on from, clear of the rail's line, and rolls on
// without meeting a post.
TEST_F(RailPosts, LettingGoAnywhereAlongTheRailSetsTheRiderDownBesideIt) {
    struct Case {
        const char* name;
        int grindTicks; // ticks of held "Grind" before letting go
        float drag;
        float speed;
        float from; // x of the lock-on, 1.2 m from the posts either side
        float top = kRailTop;
    };
    for (const Case& c :
         {Case{"soon after locking on", 5, 0.35f, 4.0f, 0.1f},
          Case{"from the other side", 5, 0.35f, 4.0f, -0.1f},
          Case{"between two posts", 20, 0.35f, 4.0f, 0.1f},
          Case{"just before a post", 27, 0.35f, 4.0f, -0.1f}, Case{"far along, slow", 60, 0.35f, 2.0f, 0.1f},
          Case{"held until it stalls", 400, 8.0f, 4.0f, -0.1f},
          // Too high for the axles to find the ground below: the rider drops beside it.
          Case{"a higher rail", 20, 0.35f, 4.0f, 0.1f, 0.4f}}) {
        SCOPED_TRACE(c.name);
        Build(c.top);
        // From the ground beside a low rail; a higher one is reached from a rider lifted to it.
        PMC* r = LockOn({c.from, c.top - kRailTop, -6}, {0, 0, c.speed});
        ASSERT_EQ(r->state, State::Grinding);
        r->grindDrag = c.drag;
        events.Clear();
        const int ground = TicksIn(r, State::Grinding, {.held = {"Grind"}}, c.grindTicks);
        if (ground == -1) TicksIn(r, State::Grinding, {}, 50);
        ASSERT_EQ(r->state, State::Grounded);
        EXPECT_EQ(events.Count("GrindFinish"), 1);
        // A second and a half of rolling on, "Grind" let go.
        for (int tick = 0; tick < 75 && r->state != State::Crashed; ++tick)
            Step();
        EXPECT_NE(r->state, State::Crashed) << "at z = " << Fmt(r->transform().position().z);
        EXPECT_GT(r->transform().position().x * c.from / std::abs(c.from), 0.25f)
            << "not set down beside the rail on its side";
        ExpectFinite(*r);
    }
}

// Locking on from the ground within reach of the rail, with a post just ahead inside the crash box's
// reach from where the rider stood: the board is on the rail before the crash box is looked at.
TEST_F(RailPosts, LockingOnBesideAPostIsNoCrash) {
    for (const float ahead : {0.05f, 0.3f, 0.44f})
        for (const float x : {-0.12f, 0.0f, 0.12f}) {
            SCOPED_TRACE(std::string("post ") + Fmt(ahead) + " m ahead, rider at x = " + Fmt(x));
            Build();
            PMC* r = LockOn({x, 0, -ahead}, {0, 0, 3});
            ASSERT_EQ(r->state, State::Grinding);
            Steps(5, {.held = {"Grind"}});
            EXPECT_EQ(r->state, State::Grinding);
            EXPECT_NEAR(r->transform().position().y, kRailTop, 1e-4f) << "on the rail";
        }
}

// On a bent rail a board rolling on straight from the inside of the bend would pass back under the rail
// a couple of metres on: the rider steps off to the outside, whichever side it locked on from.
TEST_F(RailPosts, LettingGoOfABentRailStepsOffToItsOutside) {
    for (const float from : {0.1f, -0.1f})
        for (const int grindTicks : {5, 40}) {
            SCOPED_TRACE(std::string("locked on from x + ") + Fmt(from) + ", let go after " +
                         std::to_string(grindTicks) + " ticks");
            BuildBend();
            const glm::vec3 start = OnBend(1.6f);
            PMC* r = LockOn({start.x + from, 0, start.z}, {0.7f, 0, 4});
            ASSERT_EQ(r->state, State::Grinding);
            Steps(grindTicks, {.held = {"Grind"}});
            Step();
            ASSERT_EQ(r->state, State::Grounded);
            Steps(5);
            const glm::vec3 p = r->transform().position();
            EXPECT_GT(glm::distance(glm::vec2(p.x, p.z), glm::vec2(kBendRadius, 0)), kBendRadius + 0.25f)
                << "not set down outside the bend";
            for (int tick = 0; tick < 100 && r->state != State::Crashed; ++tick)
                Step();
            EXPECT_NE(r->state, State::Crashed) << "at z = " << Fmt(r->transform().position().z);
        }
}

} // namespace
} // namespace kt::ridertest
