// Long seeded random rides on every shipped park (pumping, steering, tricks and grinds at random, and a
// respawn a second after every crash, as a player would press "Pump"): the rider never leaves the world
// and never stays in the air for long.
#include "game/park/ParkTestWorld.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedDevice.h"
#include "game/park/ParkGenerator.h"
#include "game/presentation/crash/Reloader.h"
#include "game/presentation/crash/SafetyNet.h"
#include "game/skater/PlayerMainController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace kt {
namespace {

using State = PlayerMainController::PlayerState;

// A random player: every 0.1 to 0.8 s it picks which buttons to hold and where to steer.
class RandomPlayer {
public:
    explicit RandomPlayer(uint32_t seed) : rng_(seed) {}

    FrameInput Next() {
        if (left_-- <= 0) {
            left_ = std::uniform_int_distribution<int>(5, 40)(rng_);
            std::uniform_real_distribution<float> u(0.0f, 1.0f);
            frame_ = {};
            for (const char* a : {"Pump", "Grind", "Trick Up", "Trick Down", "Trick Left", "Trick Right"})
                if (u(rng_) < (std::string(a) == "Pump" ? 0.5f : 0.2f)) frame_.held.push_back(a);
            if (u(rng_) < 0.1f) frame_.held.push_back("Drop In");
            frame_.axes["Steer"] = 2.0f * u(rng_) - 1.0f;
        }
        return frame_;
    }

private:
    std::mt19937 rng_;
    FrameInput frame_;
    int left_ = 0;
};

TEST(ParkRandomRide, TheRiderNeverLeavesTheWorldNorStaysInTheAir) {
    constexpr int kTicks = 90 * 50;     // 90 s a ride
    constexpr int kLongestAir = 6 * 50; // a mega ramp's air takes some 3 s
    for (const char* scene : parktest::kShippedParks)
        for (uint32_t seed : {11u, 12u, 13u}) {
            SCOPED_TRACE(testing::Message() << scene << " seed " << seed);
            Engine engine(parktest::ContentOptions());
            Park* park = parktest::LoadPark(engine, scene);
            ASSERT_TRUE(park);
            auto* net = FindObjectOfType<SafetyNet>();
            ASSERT_TRUE(net);
            const float floor = park->geometry().netHeight + ParkGenerator::kNetBelow; // the lowest surface
            RandomPlayer player(seed);
            int air = 0, longestAir = 0, crashedFor = 0, riders = 0;
            float lowest = 0.0f;
            const PlayerMainController* last = nullptr;
            for (int tick = 0; tick < kTicks; ++tick) {
                Input::GetScriptedDevice().SetFrame(player.Next());
                engine.Frame(0.02);
                PlayerMainController* rider = PlayerMainController::LatestInstance.Get();
                ASSERT_TRUE(rider) << "no rider at tick " << tick;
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
            std::printf(
                "[ ride     ] %-8s seed %u: %2d riders, longest air %.1f s, lowest %.2f m (floor %.2f)\n",
                scene, seed, riders, 0.02 * longestAir, lowest, floor);
            EXPECT_LE(longestAir, kLongestAir);
        }
}

} // namespace
} // namespace kt
