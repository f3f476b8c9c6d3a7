#include "engine/services/Random.h"

#include <array>
#include <cmath>

namespace kt {

namespace {

using State = Random::State;

constexpr uint64_t SplitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// splitmix64 spreads any seed, 0 included, over a state that is never all zero.
constexpr State SeededState(uint64_t seed) {
    State state{};
    for (uint64_t& word : state)
        word = SplitMix64(seed);
    return state;
}

constexpr uint64_t RotateLeft(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// Constant-initialised, so it is seeded before any other static initialiser can draw from it.
constinit State gState = SeededState(Random::kDefaultSeed);

// Uniform in [0, range) for 0 < range < 2^32, without modulo bias (Lemire's multiply-shift with rejection).
uint32_t Bounded(uint32_t range) {
    uint64_t product = (Random::NextU64() >> 32) * range;
    auto low = static_cast<uint32_t>(product);
    if (low < range) {
        const uint32_t threshold = static_cast<uint32_t>(-range) % range; // 2^32 mod range
        while (low < threshold) {
            product = (Random::NextU64() >> 32) * range;
            low = static_cast<uint32_t>(product);
        }
    }
    return static_cast<uint32_t>(product >> 32);
}

} // namespace

void Random::InitState(uint64_t seed) { gState = SeededState(seed); }

Random::State Random::GetState() { return gState; }

void Random::SetState(const State& state) { gState = state; }

uint64_t Random::NextU64() {
    State& s = gState;
    const uint64_t result = RotateLeft(s[1] * 5, 7) * 9;
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = RotateLeft(s[3], 45);
    return result;
}

float Random::ValueFromBits(uint64_t bits) {
    // The high word of bits * (2^24 + 1) = bits * 2^24 + bits: bits >> 40, plus the carry out of the
    // low word (bits << 24) + bits.
    const uint64_t shifted = bits << 24;
    const uint64_t carry = shifted + bits < shifted ? 1 : 0;
    const uint64_t steps = (bits >> 40) + carry; // 0 .. 2^24
    return static_cast<float>(steps) * (1.0f / 16777216.0f);
}

float Random::Value() { return ValueFromBits(NextU64()); }

float Random::Range(float min, float max) {
    const float t = Value();
    // This form is exact at both ends; the clamp keeps rounding in between from stepping outside.
    const float v = min * (1.0f - t) + max * t;
    const float lo = min < max ? min : max;
    const float hi = min < max ? max : min;
    return v < lo ? lo : (v > hi ? hi : v);
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    const auto range = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - min); // < 2^32
    return static_cast<int>(min + static_cast<int64_t>(Bounded(range)));
}

// The shapes sample a cube and reject what falls outside: no trigonometry, so they repeat exactly
// across machines. About half of the draws are kept in 3-D, four in five in 2-D.
glm::vec3 Random::InsideUnitSphere() {
    for (;;) {
        const glm::vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
    }
}

glm::vec3 Random::OnUnitSphere() {
    for (;;) {
        const glm::vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        const float lengthSquared = p.x * p.x + p.y * p.y + p.z * p.z;
        // Points close to the centre are rejected too: their direction is mostly rounding.
        if (lengthSquared <= 1.0f && lengthSquared > 1e-4f) return p / std::sqrt(lengthSquared);
    }
}

glm::vec2 Random::InsideUnitCircle() {
    for (;;) {
        const glm::vec2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (p.x * p.x + p.y * p.y <= 1.0f) return p;
    }
}

} // namespace kt
