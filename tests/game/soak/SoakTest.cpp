// Random rides of every park of the game, driven as a player rides: the rider never leaves the world,
// never flies for more than a few seconds and always comes back after a crash. The rides here are short
// (KICKTURN_SOAK_SECONDS, default 60 s of ride per park and seed, KICKTURN_SOAK_SEEDS, default 3);
// bench/game/soak.sh rides minutes each and prints the table.
#include "SoakRide.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

namespace kt::soak {
namespace {

EngineOptions GameContent() {
    EngineOptions options;
    options.contentDir = std::string(KICKTURN_TEST_DATA) + "/../../content";
    options.inMemorySettings = true;
    return options;
}

double EnvNumber(const char* name, double fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::atof(text) : fallback;
}

// The scenes of the game that are parks with a rider: the levels, the tutorial and the test parks.
const char* const kParks[] = {"Park", "halfpipe", "flat",     "bank",  "rail",
                              "bowl", "Tutorial", "BowlPark", "Plaza", "VertPark"};

TEST(Soak, RandomRidesOfEveryParkStayInTheWorldAndComeBack) {
    const double seconds = EnvNumber("KICKTURN_SOAK_SECONDS", 60.0);
    const int seeds = static_cast<int>(EnvNumber("KICKTURN_SOAK_SEEDS", 3.0));
    std::vector<SoakFigures> rides;
    for (const char* park : kParks)
        for (int s = 0; s < seeds; ++s) {
            rides.push_back(RideSoak(GameContent(), park, 7001u + static_cast<uint32_t>(s), seconds));
            const SoakFigures& r = rides.back();
            SCOPED_TRACE(std::string(park) + " seed " + std::to_string(r.seed));
            EXPECT_TRUE(r.failures.empty()) << r.failures.front();
            // The driver really rides: it leaves the deck and comes back after crashes.
            EXPECT_GT(r.longestFlight, 0.0);
        }
    std::cout << Table(rides);
}

} // namespace
} // namespace kt::soak
