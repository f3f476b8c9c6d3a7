// A grind always ends: one that has lost its speed ends as a released one does, and the exit turn
// finishes even where the ground under the board comes and goes as it turns.
#include "RiderTestWorld.h"

namespace kt::ridertest {
namespace {

class GrindExit : public RiderWorld {
protected:
    // A rider on a rail along +z at (0, 0.1, 0), facing along it, given `velocity` as it requests the
    // grind (a velocity along x meets the rail square-on and stops the rider on it).
    PMC* GrindingAlongZ(glm::vec3 velocity) {
        PMC* r = RiderIn(State::Airborne, {0, 30, 0});
        r->autoAlign = false;
        Steps(6); // the empty trick input turns steady: the grind trick is the one without a direction
        r->transform().SetPosition({0, 0.1f, 0});
        r->velocity = velocity;
        Step({.held = {"Grind"}});
        EXPECT_EQ(r->state, State::Grinding);
        return r;
    }
    // Ticks holding `input` until the rider leaves `Grinding`; -1 if it is still grinding after `limit`.
    int TicksToLeaveGrinding(PMC* r, const FrameInput& input, int limit) {
        for (int tick = 0; tick < limit; ++tick) {
            Step(input);
            if (r->state != State::Grinding) return tick;
        }
        return -1;
    }
};

// Held "Grind" keeps a moving grind going however slow it gets, down to the stall speed; below it (or
// from a square-on start at no speed) the grind ends onto the ground as a release would.
TEST_F(GrindExit, AGrindThatHasLostItsSpeedEnds) {
    struct Case {
        const char* name;
        glm::vec3 velocity;
        float drag;
        bool ends; // within 1 s, "Grind" held throughout
    };
    for (const Case& c : {Case{"square-on, stopped on the rail", {3, 0, 0}, 0.35f, true},
                          Case{"slowed by drag below the stall speed", {0, 0, 0.5f}, 3.0f, true},
                          Case{"slow but above the stall speed", {0, 0, 0.2f}, 0.0f, false}}) {
        SCOPED_TRACE(c.name);
        NewWorld();
        Plane();
        Rail({0, 0.1f, -3}, {0, 0.1f, 3});
        PMC* r = GrindingAlongZ(c.velocity);
        r->grindDrag = c.drag;
        events.Clear();
        const int ticks = TicksToLeaveGrinding(r, {.held = {"Grind"}}, 50);
        if (!c.ends) {
            EXPECT_EQ(ticks, -1);
            continue;
        }
        ASSERT_NE(ticks, -1) << "still grinding at " << glm::length(r->velocity) << " m/s";
        EXPECT_EQ(r->state, State::Grounded);
        EXPECT_EQ(events.Count("GrindFinish"), 1);
        EXPECT_LT(Angle(r->transform().up(), kUp), 0.5f) << "set down on the level ground";
        ExpectFinite(*r);
    }
}

// Under the rail a strip of ground only as wide as the board, sloping across it: the axles find it while
// the board lies along the strip and miss it once the board has turned some 15 degrees towards the
// strip's fall line. Where nothing is found the exit has no way down to face, and it must not send the
// board back along the strip, or the exit turn swings between the two for ever.
TEST_F(GrindExit, ExitTurnEndsWhereTheGroundComesAndGoesAsTheBoardTurns) {
    const float rise = 0.1f * std::tan(30 * kDeg2Rad);
    Mesh("Strip", {{-0.1f, -rise, -5}, {-0.1f, -rise, 5}, {0.1f, rise, 5}, {0.1f, rise, -5}},
         {0, 1, 2, 0, 2, 3});
    Rail({0, 0.1f, -3}, {0, 0.1f, 3});
    PMC* r = GrindingAlongZ({3, 0, 0});
    r->grindDrag = 0.0f;
    r->velocity = {0, 0, 1}; // along the rail, above the stall speed: it is the release that ends it
    Steps(3, {.held = {"Grind"}});
    ASSERT_EQ(r->state, State::Grinding);
    events.Clear();
    const int ticks = TicksToLeaveGrinding(r, {}, 50);
    ASSERT_NE(ticks, -1) << "the exit turn never finished; heading " << Fmt(r->transform().forward().x)
                         << ", " << Fmt(r->transform().forward().z);
    EXPECT_NE(r->state, State::Grinding);
    EXPECT_EQ(events.Count("GrindFinish"), 1);
    ExpectFinite(*r);
}

} // namespace
} // namespace kt::ridertest
