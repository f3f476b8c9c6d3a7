// Every park keeps its rider in: there is skateable ground under every point of the park and of the
// drawn world round it, and a rider who rolls off the back of a deck or out of the park ends on solid
// ground (or, at the very worst, back at the start: the net).
#include "game/park/ParkTestWorld.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedDevice.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics.h"
#include "game/park/ParkGenerator.h"
#include "game/skater/PlayerMainController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace kt {
namespace {

using State = PlayerMainController::PlayerState;

// A downward ray from high above (x, z) finds a skateable surface: a floor, a ramp, a deck or the
// ground round the park. The park's pieces are walked finely, the ground round them coarsely, out to
// its drawn edge.
TEST(ParkGround, EveryPointOfEveryParkAndOfTheWorldRoundItHasSkateGroundUnderIt) {
    for (const char* scene : parktest::kShippedParks) {
        SCOPED_TRACE(scene);
        Engine engine(parktest::ContentOptions());
        Park* park = parktest::LoadPark(engine, scene);
        ASSERT_TRUE(park);
        const LayerMask skate = parktest::Mask("Skate");
        const glm::vec3 lo = park->geometry().riddenMin, hi = park->geometry().riddenMax;
        int misses = 0;
        const auto check = [&](float x, float z) {
            RaycastHit hit;
            if (Physics::Raycast({x, 60.0f, z}, -kUp, hit, 120.0f, skate)) return;
            if (++misses <= 5) ADD_FAILURE() << "nothing to stand on at " << x << ", " << z;
        };
        // Within the ridden area and a little beyond, every 0.37 m (off any round step of the pieces).
        for (float x = lo.x - 3.0f; x <= hi.x + 3.0f; x += 0.37f)
            for (float z = lo.z - 3.0f; z <= hi.z + 3.0f; z += 0.37f)
                check(x, z);
        // Out to the edge of the drawn ground, every 7 m.
        const float reach = ParkGenerator::kGroundRound - 0.5f;
        for (float x = lo.x - reach; x <= hi.x + reach; x += 7.0f)
            for (float z = lo.z - reach; z <= hi.z + reach; z += 7.0f)
                check(x, z);
        EXPECT_EQ(misses, 0);
    }
}

PlayerMainController* Rider() { return PlayerMainController::LatestInstance.Get(); }

// A rider rolling on a deck towards its open back edge, or over the edge of the park's own ground, goes
// on: a few seconds later it is either on solid ground (riding or crashed, never below it) or has been
// respawned at the start.
TEST(ParkGround, RollingOffADeckOrOutOfTheParkEndsOnSolidGround) {
    struct Case {
        const char* name;
        const char* scene;
        glm::vec3 at;
        glm::vec3 velocity;
    };
    for (const Case& c : {
             // "halfpipe": the back deck runs from the lip (z -4.97) back to z -7.97, 2.6 m up.
             Case{"off the half pipe's back deck", "halfpipe", {0.0f, 2.6f, -7.0f}, {0.0f, 0.0f, -4.0f}},
             // "Park": the ground is 100 m square round the origin.
             Case{"out of the park's ground", "Park", {10.0f, 0.0f, 48.0f}, {0.0f, 0.0f, 6.0f}},
             // "Park": the mega ramp's start deck, 7 m up, from z -45 to -42.
             Case{"backwards off the mega ramp's start deck",
                  "Park",
                  {34.0f, 7.0f, -43.0f},
                  {0.0f, 0.0f, -3.0f}},
             // "bank": its deck is 2 m deep behind a 4 m bank at z 4.
             Case{"off the bank's deck", "bank", {0.0f, 1.456f, 9.0f}, {0.0f, 0.0f, 3.0f}},
         }) {
        SCOPED_TRACE(c.name);
        Engine engine(parktest::ContentOptions());
        ASSERT_TRUE(parktest::LoadPark(engine, c.scene));
        PlayerMainController* first = Rider();
        ASSERT_TRUE(first);
        first->transform().SetPosition(c.at);
        first->transform().SetRotation(LookRotation(Normalize(c.velocity), kUp));
        first->SetState(State::Airborne, "");
        first->velocity = c.velocity;
        for (int tick = 0; tick < 250; ++tick) {
            Input::GetScriptedDevice().SetFrame({});
            engine.Frame(0.02);
            if (Rider() != first) break;
            ASSERT_GT(first->transform().position().y, -0.5f) << "below the ground at tick " << tick;
        }
        if (Rider() == first) {
            EXPECT_NE(first->State(), State::Airborne) << "still in the air after 5 s";
        }
    }
}

} // namespace
} // namespace kt
