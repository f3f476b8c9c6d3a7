// Long seeded random rides on every shipped park, by the soak's player (pumping, steering, tricks and
// grinds at random, "Pump" and "Reset" after a crash; a crash that lasts a second is reset here too):
// the rider never leaves the world and never stays in the air for long.
#include "game/park/ParkTestWorld.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedDevice.h"
#include "game/park/ParkGenerator.h"
#include "game/presentation/crash/Reloader.h"
#include "game/presentation/crash/SafetyNet.h"
#include "game/skater/PlayerMainController.h"
#include "game/soak/SoakRide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace kt {
namespace {

using State = PlayerMainController::PlayerState;

// One test per park, so that each keeps within a test's time also in the sanitizers' slower build.
class ParkRandomRide : public testing::TestWithParam<const char*> {};

TEST_P(ParkRandomRide, TheRiderNeverLeavesTheWorldNorStaysInTheAir) {
    constexpr int kTicks = 90 * 50;     // 90 s a ride
    constexpr int kLongestAir = 6 * 50; // a mega ramp's air takes some 3 s
    const char* scene = GetParam();
    for (uint32_t seed : {11u, 12u, 13u}) {
        SCOPED_TRACE(testing::Message() << scene << " seed " << seed);
        Engine engine(parktest::ContentOptions());
        Park* park = parktest::LoadPark(engine, scene);
        ASSERT_TRUE(park);
        auto* net = FindObjectOfType<SafetyNet>();
        ASSERT_TRUE(net);
        const float floor = park->geometry().netHeight + ParkGenerator::kNetBelow; // the lowest surface
        soak::SoakDriver player(seed);
        int air = 0, longestAir = 0, crashedFor = 0, riders = 0;
        float lowest = 0.0f;
        const PlayerMainController* last = nullptr;
        for (int tick = 0; tick < kTicks; ++tick) {
            PlayerMainController* rider = PlayerMainController::LatestInstance.Get();
            ASSERT_TRUE(rider) << "no rider at tick " << tick;
            Input::GetScriptedDevice().SetFrame(player.Next(rider, 0.02 * tick));
            engine.Frame(0.02);
            rider = PlayerMainController::LatestInstance.Get();
            ASSERT_TRUE(rider) << "no rider after tick " << tick;
            if (rider != last) ++riders, air = 0, crashedFor = 0;
            last = rider;
            const float y = rider->transform().position().y;
            lowest = std::min(lowest, y);
            // Below every surface only while falling to the net, and never past it.
            ASSERT_GT(y, net->transform().position().y - 1.0f) << "tick " << tick;
            air = rider->State() == State::Airborne ? air + 1 : 0;
            longestAir = std::max(longestAir, air);
            if (rider->State() == State::Crashed && ++crashedFor > 50)
                if (Reloader* r = net->reloader.Get()) r->Reset();
        }
        std::printf("[ ride     ] %-8s seed %u: %2d riders, longest air %.1f s, lowest %.2f m (floor %.2f)\n",
                    scene, seed, riders, 0.02 * longestAir, lowest, floor);
        EXPECT_LE(longestAir, kLongestAir);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryShippedPark, ParkRandomRide, testing::ValuesIn(parktest::kShippedParks),
                         [](const testing::TestParamInfo<const char*>& park) {
                             return std::string(park.param);
                         });

} // namespace
} // namespace kt
