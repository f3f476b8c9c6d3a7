// The shipped parks ridden by the game's rider with scripted input: a grinder stands upright on copings
// and rails (the pose follows the ups the generator gives the splines), and a flight launched off a
// half pipe's coping is still guided back into the pipe.
#include "game/park/ParkTestWorld.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedDevice.h"
#include "engine/math/Math.h"
#include "game/skater/GrindSpline.h"
#include "game/skater/PlayerMainController.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kt {
namespace {

using State = PlayerMainController::PlayerState;
constexpr double kTick = 0.02;

PlayerMainController* Rider() { return PlayerMainController::LatestInstance.Get(); }

void Ride(Engine& engine, int ticks, const FrameInput& input = {}) {
    for (int i = 0; i < ticks; ++i) {
        Input::GetScriptedDevice().SetFrame(input);
        engine.Frame(kTick);
    }
}

// Drops in from the scene's start: two idle ticks (the first PreDrop tick ignores input), then "Drop In".
void DropIn(Engine& engine) {
    Ride(engine, 2);
    Ride(engine, 1, {.held = {"Drop In"}});
}

TEST(ParkGrindPose, TheGrinderStandsUprightOnCopingsAndRails) {
    struct Case {
        const char* scene;
        GrindSpline::SplineType type;
        float dropInPower; // 0: the template's
        int before;        // ticks after the drop-in before "Grind" is held
        float yaw = 0.0f;  // degrees the rider is turned after the drop-in (rolling square-on, it would stop
                           // on the coping)
    };
    // On "halfpipe" the rider starts behind the back coping and grinds along it at once; on "rail" it rolls
    // down its run-up onto the rail.
    for (const Case& c : {Case{"halfpipe", GrindSpline::SplineType::Coping, 0.0f, 0, 45.0f},
                          Case{"rail", GrindSpline::SplineType::Rail, 4.0f, 0}}) {
        SCOPED_TRACE(c.scene);
        Engine engine(parktest::ContentOptions());
        ASSERT_TRUE(parktest::LoadPark(engine, c.scene));
        ASSERT_TRUE(Rider());
        if (c.dropInPower > 0.0f) Rider()->dropInPower = c.dropInPower;
        DropIn(engine);
        if (c.yaw != 0.0f) {
            Ride(engine, 1); // the first grounded tick puts the rider back to its start rotation
            Rider()->transform().SetRotation(Euler(0.0f, c.yaw, 0.0f) * Rider()->transform().rotation());
        }
        Ride(engine, c.before);
        int grinding = 0;
        float worst = 0.0f;
        for (int tick = 0; tick < 150; ++tick) {
            Ride(engine, 1, {.held = {"Grind"}});
            PlayerMainController* rider = Rider();
            ASSERT_TRUE(rider);
            if (rider->State() != State::Grinding) continue;
            const GrindSpline* spline = rider->currentGrindSpline.Get();
            ASSERT_TRUE(spline);
            EXPECT_EQ(spline->splineType, c.type);
            // The board turns into the grind over its first ticks; from then on it stays upright.
            if (++grinding > 15) worst = std::max(worst, Angle(rider->transform().up(), kUp));
        }
        EXPECT_GT(grinding, 40);
        EXPECT_LT(worst, 15.0f);
    }
}

// Pumped up the half pipe's front wall, the rider flies off over the coping; the coping guides the
// flight back over the lip line, and the rider lands on the wall the right way up and rolls back down
// into the pipe.
TEST(ParkGrindPose, ACopingGuidesAFlightBackIntoThePipe) {
    Engine engine(parktest::ContentOptions());
    ASSERT_TRUE(parktest::LoadPark(engine, "halfpipe"));
    DropIn(engine);
    Ride(engine, 82);
    Ride(engine, 25, {.held = {"Pump"}});
    bool guided = false, landed = false;
    float highest = 0.0f;
    for (int tick = 0; tick < 300 && !landed; ++tick) {
        Ride(engine, 1);
        PlayerMainController* rider = Rider();
        ASSERT_TRUE(rider);
        ASSERT_NE(rider->State(), State::Crashed);
        if (rider->State() == State::Airborne) {
            highest = std::max(highest, rider->transform().position().y);
            if (const GrindSpline* coping = rider->currentCoping.Get())
                guided = guided || coping->gameObject().name() == "halfpipe Coping Front";
        } else if (guided && rider->State() == State::Grounded) {
            landed = true;
        }
    }
    ASSERT_TRUE(landed);
    EXPECT_GT(highest, 3.2f); // a real air, above the coping (2.62 m)
    Ride(engine, 50);
    PlayerMainController* rider = Rider();
    ASSERT_TRUE(rider);
    EXPECT_EQ(rider->State(), State::Grounded);
    EXPECT_LT(std::abs(rider->transform().position().z), 4.5f); // back below the lip (4.97 m out)
    EXPECT_LT(rider->transform().position().y, 2.0f);
}

} // namespace
} // namespace kt
