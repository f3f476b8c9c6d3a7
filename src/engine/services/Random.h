// The simulation's one source of random numbers.
//
// A single seeded xoshiro256** stream (seeded through splitmix64) behind static functions, so that a
// seed fixes every random choice in a run and a replay or trace repeats byte for byte. Only integer
// arithmetic and correctly rounded float operations (+, *, /, sqrt) are used, never the standard
// library's distributions or trigonometry, whose results differ between library versions and machines.
// Each engine seeds the stream when it is made and gives the engine it replaced its stream back when
// it is destroyed, so an engine draws the same numbers whatever ran before it in the process.
// Main thread only, like the rest of the engine.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>

namespace kt {

class Random {
public:
    // The seed in force before any InitState: "Kickturn" in ASCII.
    static constexpr uint64_t kDefaultSeed = 0x4B69636B7475726EULL;

    static void InitState(uint64_t seed);

    // The whole stream position, so that an engine made inside another (a test's second engine) can
    // give the outer one its stream back.
    using State = std::array<uint64_t, 4>;
    static State GetState();
    static void SetState(const State& state);

    // Uniform in [0, 1], both ends included, in steps of 2^-24.
    static float Value();
    // Uniform between min and max, both included (either order).
    static float Range(float min, float max);
    // Uniform integer in [min, maxExclusive); min when maxExclusive <= min. Exactly unbiased.
    static int Range(int min, int maxExclusive);

    // Uniform in the unit ball, in the unit disc, and on the unit sphere.
    static glm::vec3 InsideUnitSphere();
    static glm::vec3 OnUnitSphere();
    static glm::vec2 InsideUnitCircle();

    // The raw 64-bit stream.
    static uint64_t NextU64();

    // The mapping Value applies to one raw draw: floor(bits * (2^24 + 1) / 2^64) / 2^24, so 0 maps to 0
    // and 2^64 - 1 to 1. Each of the 2^24 + 1 results gets 2^64 / (2^24 + 1) inputs give or take one,
    // a bias of about 1e-12.
    static float ValueFromBits(uint64_t bits);
};

} // namespace kt
