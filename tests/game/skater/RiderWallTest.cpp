// Walls hold a grounded rider: rolled into a ramp's side wall at any angle and speed, the rider never
// ends inside the ramp's body; met at a glancing angle it slides along the wall, met squarely it stops
// or, fast, crashes.
#include "RiderTestWorld.h"

#include "engine/physics/Physics.h"
#include "engine/services/Log.h"
#include "game/park/Park.h"

namespace kt::ridertest {
namespace {

class GroundedWall : public RiderWorld {
protected:
    // The shipped "halfpipe": its flat and transitions run along z from -5 to 5 between side walls at
    // x = -4 and x = 4, its decks on to z = +-8; the ground round it is level at y = 0.
    void BuildHalfpipe() {
        GameObject* object = GameObject::Create("Park");
        object->SetActive(false);
        object->AddComponent<Park>()->description = "halfpipe";
        object->SetActive(true);
        Step();
    }
};

TEST_F(GroundedWall, ARiderRolledIntoARampsSideNeverEndsInsideIt) {
    enum class Ends { Slides, Stops, Crashes };
    struct Case {
        float angle; // degrees between the rider's way and the wall
        float speed; // m/s
        bool tailFirst;
        Ends ends;
    };
    const LayerMask park = LayerMask::GetMask({"Skate", "Unskatable", "Crash"});
    for (const Case& c : {
             // The soak's finding: drifting into the side a few degrees off parallel.
             Case{3.0f, 8.0f, false, Ends::Slides},
             Case{24.0f, 4.5f, true, Ends::Slides},
             Case{40.0f, 8.0f, false, Ends::Slides},
             Case{60.0f, 1.0f, false, Ends::Stops},
             Case{90.0f, 1.5f, true, Ends::Stops},
             Case{60.0f, 5.0f, true, Ends::Crashes},
             Case{90.0f, 8.0f, false, Ends::Crashes},
         }) {
        SCOPED_TRACE(testing::Message()
                     << c.angle << " degrees at " << c.speed << " m/s" << (c.tailFirst ? " tail first" : ""));
        NewWorld();
        BuildHalfpipe();
        // Heading for the side wall at x = 4 from outside, along -z past the transition and the deck.
        const float a = c.angle * kDeg2Rad;
        const glm::vec3 way(-std::sin(a), 0.0f, -std::cos(a));
        const glm::vec3 start(4.15f + 0.6f * std::sin(a), 0.0f, -3.5f);
        PMC* r = RiderIn(State::Grounded, start, LookRotation(c.tailFirst ? -way : way), way * c.speed);
        r->rotationInit = true;
        ScopedLogCapture log;
        for (int tick = 0; tick < 80 && r->state == State::Grounded; ++tick) {
            Step();
            const glm::vec3 p = r->transform().position();
            // Its centre stays out of the wall's plane, and no part of the park is over its body.
            ASSERT_GE(p.x, 4.0f) << "tick " << tick << " at z " << p.z;
            RaycastHit over;
            ASSERT_FALSE(Physics::Raycast(p + glm::vec3(0, 0.9f, 0), {0, 1, 0}, over, 100.0f, park))
                << "tick " << tick << " under \"" << over.collider->gameObject().name() << "\"";
            ExpectFinite(*r);
        }
        const float speed = glm::length(r->velocity);
        switch (c.ends) {
        case Ends::Slides:
            // Along the wall, at the speed the way kept along it less drag, board and sense of travel
            // along the wall too.
            EXPECT_EQ(r->state, State::Grounded);
            EXPECT_LT(std::abs(r->velocity.x), 0.01f * speed);
            EXPECT_LT(r->velocity.z, 0.0f);
            EXPECT_GT(speed, 0.2f * c.speed * std::cos(a));
            EXPECT_NEAR(std::abs(r->transform().forward().z), 1.0f, 1e-3f);
            EXPECT_EQ(r->movingBackwards, c.tailFirst);
            break;
        case Ends::Stops:
            EXPECT_EQ(r->state, State::Grounded);
            EXPECT_LT(speed, 0.05f);
            break;
        case Ends::Crashes:
            EXPECT_EQ(r->state, State::Crashed);
            EXPECT_TRUE(log.sink().Contains("Hit unskatable ground."));
            break;
        }
    }
}

// Steering into the wall it rolls along turns the board's nose into the wall; the rider still stays
// out of it, and steering away takes it off the wall again (the wall's far side does not hold a nose
// that has turned into it).
TEST_F(GroundedWall, ARiderSteeredIntoTheWallItRollsAlongStaysOutAndSteersAway) {
    BuildHalfpipe();
    PMC* r = RiderIn(State::Grounded, {4.12f, 0.0f, -3.5f}, LookRotation({0, 0, -1}), {0, 0, -6});
    r->rotationInit = true;
    FrameInput toWall, away;
    toWall.axes["Steer"] = 1.0f; // heading -z, a turn to the right is towards -x
    away.axes["Steer"] = -1.0f;
    for (int tick = 0; tick < 75; ++tick) {
        Step(tick < 30 ? toWall : away);
        ASSERT_GE(r->transform().position().x, 4.0f) << "tick " << tick;
        ASSERT_EQ(r->state, State::Grounded) << "tick " << tick;
    }
    EXPECT_GT(r->transform().position().x, 4.5f);
    EXPECT_GT(glm::length(r->velocity), 1.0f);
}

} // namespace
} // namespace kt::ridertest
