// A flight never passes through a skate surface: a board turned any way that meets the ground or a wall
// ends its flight there, landing where the board lies on the surface and crashing otherwise; a fall
// faster than the probes' reach per tick is stopped at the surface too.
#include "RiderTestWorld.h"

#include "engine/services/Log.h"

namespace kt::ridertest {
namespace {

class FlightContact : public RiderWorld {
protected:
    struct Outcome {
        State state = State::Airborne;
        float lowest = 1e9f; // the lowest y of the rider and its axles over the flight
        bool landed = false;
        bool tooSteepLogged = false;
        int ticks = 0;
    };

    // A board at `position` turned to `rotation` flying at `velocity`, with no alignment in the air,
    // until its flight ends (or 100 ticks).
    Outcome Fly(glm::vec3 position, glm::quat rotation, glm::vec3 velocity) {
        PMC* r = RiderIn(State::Airborne, position, rotation, velocity);
        r->autoAlign = false;
        r->rotationInit = true;
        ScopedLogCapture log;
        Outcome out;
        while (r->state == State::Airborne && out.ticks < 100) {
            Step();
            ++out.ticks;
            out.lowest = std::min({out.lowest, r->transform().position().y, r->frontAxle.Get()->position().y,
                                   r->rearAxle.Get()->position().y});
            ExpectFinite(*r);
        }
        out.state = r->state;
        out.landed = events.Count("Land 0") == 1;
        out.tooSteepLogged = log.sink().Contains("Landing Angle to steep.");
        return out;
    }
};

TEST_F(FlightContact, ABoardTurnedAnyWayEndsItsFlightAtTheGround) {
    struct Case {
        const char* name;
        glm::quat rotation;
        glm::vec3 velocity;
        float height;
        State ends;
    };
    const float tilt = 20.0f * kDeg2Rad;
    for (const Case& c : {
             Case{"nose down", LookRotation({0, -1, 0}, {0, 0, 1}), {0, -4, 1}, 1.0f, State::Crashed},
             Case{"tail down", LookRotation({0, 1, 0}, {0, 0, -1}), {0, -6, 0}, 1.0f, State::Crashed},
             // Its probes start below it: once they pass through the ground they must not land it.
             Case{"upside down", LookRotation({0, 0, 1}, {0, -1, 0}), {0, -4, 2}, 0.5f, State::Crashed},
             Case{"on its side", LookRotation({0, 0, 1}, {1, 0, 0}), {0, -4, 2}, 0.5f, State::Crashed},
             // Faster than the probes' window per tick (0.8 m against 0.65): without the sweep the probes
             // would start below the ground on the tick they should meet it.
             Case{"upright, falling fast", kIdentityRotation, {0, -40, 0}, 0.3f, State::Grounded},
             Case{"rolled within the limit",
                  LookRotation({0, 0, 1}, {std::sin(tilt), std::cos(tilt), 0}),
                  {0, -4, 2},
                  0.5f,
                  State::Grounded},
         }) {
        SCOPED_TRACE(c.name);
        NewWorld();
        Plane();
        const Outcome out = Fly({0, c.height, 0}, c.rotation, c.velocity);
        EXPECT_EQ(out.state, c.ends) << "after " << out.ticks << " ticks";
        EXPECT_GT(out.lowest, -0.06f) << "the board stays on the surface's side";
        EXPECT_EQ(out.landed, c.ends == State::Grounded);
        EXPECT_EQ(out.tooSteepLogged, c.ends == State::Crashed);
    }
}

// Across a ledge's narrow top the board's middle meets it with both axles hanging over: a hang-up, not a
// landing (landing it would take off again at once, every other tick).
TEST_F(FlightContact, ABoardBalancedAcrossANarrowTopHangsUp) {
    Plane();
    Box("Ledge", "Skate", {0, 0.25f, 0}, {4, 0.5f, 0.3f}); // along x, 0.3 m across the board's axis
    const Outcome out = Fly({0, 0.8f, 0}, kIdentityRotation, {0, -3, 0});
    EXPECT_EQ(out.state, State::Crashed);
    EXPECT_TRUE(out.tooSteepLogged);
    EXPECT_GT(out.lowest, 0.45f) << "on the ledge's top, not through it";
}

TEST_F(FlightContact, AWallMetSidewaysCrashesAndOneMetWheelsFirstIsRidden) {
    struct Case {
        const char* name;
        glm::quat rotation;
        State ends;
    };
    for (const Case& c : {
             // Flying at the wall (the plane x = 2, facing -x) level, board upright: its side meets it.
             Case{"side first", kIdentityRotation, State::Crashed},
             // The board's up facing the wall's normal: the probes meet it, as on a vert wall.
             Case{"wheels first", LookRotation({0, 0, 1}, {-1, 0, 0}), State::Grounded},
         }) {
        SCOPED_TRACE(c.name);
        NewWorld();
        Mesh("Wall", {{2, -5, -5}, {2, 5, -5}, {2, 5, 5}, {2, -5, 5}}, {0, 1, 2, 0, 2, 3});
        const Outcome out = Fly({0, 2, 0}, c.rotation, {15, 0, 4});
        EXPECT_EQ(out.state, c.ends) << "after " << out.ticks << " ticks";
        PMC* r = PMC::LatestInstance.Get();
        ASSERT_NE(r, nullptr);
        for (const Transform* p : {&r->transform(), r->frontAxle.Get(), r->rearAxle.Get()})
            EXPECT_LT(p->position().x, 2.06f) << "never through the wall";
    }
}

} // namespace
} // namespace kt::ridertest
