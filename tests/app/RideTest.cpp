// Whole rides through the headless runner on the shipped test parks, read back from the trace.
#include "app/sim/SimRunner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace kt {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

struct Ride {
    std::vector<Json> events;
    std::vector<Json> riders;
    std::vector<std::string> logs;
    int exitCode = 0;

    float MaxSpeed() const {
        float best = 0.0f;
        for (const Json& r : riders) {
            const auto v = r["vel"];
            best = std::max(best, std::hypot(v[0].get<float>(), v[1].get<float>(), v[2].get<float>()));
        }
        return best;
    }
    std::vector<Json> Named(const std::string& name) const {
        std::vector<Json> out;
        for (const Json& e : events)
            if (e["name"] == name) out.push_back(e);
        return out;
    }
    bool AllFinite() const {
        for (const Json& r : riders)
            for (const char* key : {"pos", "vel", "rot"})
                for (const Json& x : r[key])
                    if (!x.is_number()) return false; // a NaN or infinity is written as null
        return true;
    }
};

Ride RideScene(const std::string& scene, const std::string& script) {
    const fs::path dir = fs::path(testing::TempDir()) / ("kickturn-ride-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string scriptPath = (dir / "script.json").string(), trace = (dir / "trace.jsonl").string();
    std::ofstream(scriptPath) << script;
    Ride ride;
    ride.exitCode = RunSim(SimOptions{scene, scriptPath, trace, {}});
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        Json j = Json::parse(line);
        if (j["kind"] == "event")
            ride.events.push_back(j);
        else if (j["kind"] == "rider")
            ride.riders.push_back(j);
        else if (j["kind"] == "log")
            ride.logs.push_back(j["text"].get<std::string>());
    }
    fs::remove_all(dir);
    return ride;
}

TEST(Ride, PumpingTheHalfpipeGainsSpeedUpToTheCap) {
    // Drop in, then press on the flat and release climbing the far transition, twice.
    const Ride ride = RideScene("halfpipe", R"({"segments": [
        {"ticks": 2}, {"ticks": 1, "hold": ["Drop In"]}, {"ticks": 82},
        {"ticks": 25, "hold": ["Pump"]}, {"ticks": 280}, {"ticks": 25, "hold": ["Pump"]}, {"ticks": 200}]})");
    ASSERT_EQ(ride.exitCode, 0);
    const auto pumps = ride.Named("OnPumpUp");
    ASSERT_GE(pumps.size(), 2u);
    EXPECT_GT(pumps[1]["args"][0].get<float>(), 0.5f) << "the release on the transition counts";
    // Rolling in from the deck gives about 6 m/s; the pumps take the rider to the cap and no further.
    EXPECT_NEAR(ride.MaxSpeed(), 12.0f, 0.6f);
    EXPECT_LE(ride.MaxSpeed(), 12.0f + 5.5f * 0.02f + 1e-3f); // at most one tick of gravity above it
    EXPECT_TRUE(ride.Named("OnStateChange").size() >= 3) << "the rider leaves the lip and lands again";
    EXPECT_TRUE(ride.AllFinite());
    for (const std::string& log : ride.logs)
        EXPECT_NE(log, "Hit unskatable ground.");
}

TEST(Ride, ASpinInTheAirLandsWithItsRotation) {
    const Ride ride = RideScene("halfpipe", R"({"segments": [
        {"ticks": 2}, {"ticks": 1, "hold": ["Drop In"]}, {"ticks": 82}, {"ticks": 25, "hold": ["Pump"]},
        {"ticks": 40}, {"ticks": 60, "axes": {"Steer": 1.0}}, {"ticks": 120}]})");
    ASSERT_EQ(ride.exitCode, 0);
    const auto lands = ride.Named("OnLand");
    ASSERT_GE(lands.size(), 2u);
    const int rotation = lands[1]["args"][0].get<int>();
    EXPECT_GE(rotation, 360);
    EXPECT_EQ(rotation % 180, 0);
    EXPECT_GT(lands[1]["args"][1].get<float>(), 2.0f) << "air height above the takeoff";
    EXPECT_TRUE(ride.Named("OnStateChange").back()["args"][1] != "Crashed");
    EXPECT_TRUE(ride.AllFinite());
}

TEST(Ride, AGrindOnTheRailReportsItsDistance) {
    // Roll towards the rail's end with "Grind" held: the 50-50 (no direction) locks on under the rail's
    // start and runs along it until "Grind" is let go.
    const Ride ride = RideScene("rail", R"({"segments": [
        {"ticks": 2, "set": {"Rider/PlayerMainController.dropInPower": 4}}, {"ticks": 1, "hold": ["Drop In"]},
        {"ticks": 45, "hold": ["Grind"]}, {"ticks": 100, "hold": ["Grind"]}, {"ticks": 1}]})");
    ASSERT_EQ(ride.exitCode, 0);
    const auto finishes = ride.Named("OnGrindFinish");
    ASSERT_EQ(finishes.size(), 1u);
    const float distance = finishes[0]["args"][0].get<float>();
    EXPECT_GT(distance, 1.0f);
    EXPECT_LE(distance, 6.0f);
    const auto grindTricks = ride.Named("OnGrindTrick");
    EXPECT_EQ(grindTricks.size(), 1u);
    EXPECT_TRUE(ride.AllFinite());
}

} // namespace
} // namespace kt
