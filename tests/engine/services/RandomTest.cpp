/*
 * Checks the random generator's exact streams, the bounds of its draws and how evenly they spread.
 * The generator is one global stream, so the tests that draw from it call InitState first, and the
 * same calls in the same order then give the same results. That also keeps the statistical checks
 * repeatable: with a fixed seed they do not fail by chance on one run and pass on the next.
 */
#include "engine/services/Random.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <array>
#include <climits>
#include <cstdint>
#include <vector>

namespace kt {
namespace {

TEST(Random, SeedFixesTheStreamOnEveryMachine) {
    // Reference values from an independent splitmix64 + xoshiro256** implementation (itself checked
    // against the published vectors). A change here breaks every recorded replay.
    struct Case {
        uint64_t seed;
        std::array<uint64_t, 4> first;
    };
    const Case cases[] = {
        {Random::kDefaultSeed,
         {0xc6da5c9c290bfb81ULL, 0x9817b3d65dfdda52ULL, 0xbee96fac9bd89988ULL, 0x20973f2810b07677ULL}},
        {42, {0x15780b2e0c2ec716ULL, 0x6104d9866d113a7eULL, 0xae17533239e499a1ULL, 0xecb8ad4703b360a1ULL}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        Random::InitState(c.seed);
        for (const uint64_t expected : c.first)
            EXPECT_EQ(Random::NextU64(), expected);
    }
}

TEST(Random, SameSeedRepeatsEveryKindOfDraw) {
    const auto draw = [] {
        std::vector<float> out;
        // The kinds of draw are interleaved, so one that used a different amount of the stream on
        // the second run would shift those after it.
        for (int i = 0; i < 20; ++i) {
            out.push_back(Random::Value());
            out.push_back(Random::Range(-3.0f, 8.0f));
            out.push_back(static_cast<float>(Random::Range(0, 1000)));
            const glm::vec3 p = Random::OnUnitSphere();
            out.insert(out.end(), {p.x, p.y, p.z});
            const glm::vec2 d = Random::InsideUnitCircle();
            out.insert(out.end(), {d.x, d.y});
        }
        return out;
    };
    Random::InitState(7);
    const std::vector<float> first = draw();
    Random::InitState(7);
    // Exact float equality is meant: the same seed must give the same bits, not just close values.
    EXPECT_EQ(draw(), first);
    Random::InitState(8);
    EXPECT_NE(draw(), first);
}

TEST(Random, ValueMappingReachesBothEnds) {
    struct Case {
        uint64_t bits;
        float value;
    };
    // Results are multiples of 2^-24 with both 0 and 1 included, which makes 2^24 + 1 of them. For
    // the middle input, 2^63 * (2^24 + 1) / 2^64 is 2^23 + 0.5, which drops to 2^23 steps, or 0.5.
    const Case cases[] = {
        {0, 0.0f},
        {UINT64_MAX, 1.0f},
        {1ULL << 63, 0.5f},
        {(1ULL << 40) - (1ULL << 16) - 1, 0.0f},     // largest input below the first step, 2^64 / (2^24 + 1)
        {(1ULL << 40) - (1ULL << 16) + 1, 0x1p-24f}, // and just past it
        {UINT64_MAX - (1ULL << 40), 0x1.fffffep-1f}, // a step below the top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        EXPECT_EQ(Random::ValueFromBits(c.bits), c.value);
    }
}

TEST(Random, FloatDrawsStayWithinTheirBounds) {
    Random::InitState(1);
    for (int i = 0; i < 20000; ++i) {
        const float v = Random::Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        const float r = Random::Range(-2.0f, 3.0f);
        ASSERT_GE(r, -2.0f);
        ASSERT_LE(r, 3.0f);
        // Float bounds may come in either order; the result still lies between them.
        const float reversed = Random::Range(3.0f, -2.0f);
        ASSERT_GE(reversed, -2.0f);
        ASSERT_LE(reversed, 3.0f);
    }
    EXPECT_EQ(Random::Range(1.5f, 1.5f), 1.5f);
}

TEST(Random, IntRangeCoversEveryValueAndNeverTheMaximum) {
    struct Case {
        int min, maxExclusive;
    };
    Random::InitState(3);
    for (const Case& c : {Case{0, 3}, Case{-3, -1}, Case{-2, 2}, Case{10, 11}}) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.maxExclusive);
        // One counter per allowed value, indexed by its distance from min: for -3..-1, -3 goes to
        // slot 0 and -2 to slot 1. The two ASSERTs below must come before the count, as they keep
        // that index in range.
        std::vector<int> hits(static_cast<std::size_t>(c.maxExclusive - c.min), 0);
        for (int i = 0; i < 3000; ++i) {
            const int v = Random::Range(c.min, c.maxExclusive);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.maxExclusive);
            ++hits[static_cast<std::size_t>(v - c.min)];
        }
        // Each value needs at least more than half its even share: with three values that is over
        // 3000 / 3 / 2 = 500 hits.
        for (const int h : hits)
            EXPECT_GT(h, 3000 / static_cast<int>(hits.size()) / 2);
    }
    // The width of this range is 2^32 - 1, which does not fit in an int.
    for (int i = 0; i < 1000; ++i) {
        const int v = Random::Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
    }
    // An empty or reversed int range gives back min, unlike a reversed float range.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, -3), 5);
}

TEST(Random, ShapesSampleTheirWholeRegion) {
    Random::InitState(11);
    std::array<int, 8> octants{};
    std::array<int, 4> quadrants{};
    for (int i = 0; i < 4000; ++i) {
        const glm::vec3 inside = Random::InsideUnitSphere();
        ASSERT_LE(glm::dot(inside, inside), 1.0f);
        const glm::vec3 on = Random::OnUnitSphere();
        ASSERT_NEAR(glm::length(on), 1.0f, 1e-6f);
        const glm::vec2 disc = Random::InsideUnitCircle();
        ASSERT_LE(glm::dot(disc, disc), 1.0f);
        // Each positive axis sets one bit of the index, so signs (+, -, +) count in slot 1 + 4 =
        // 5.
        ++octants[(on.x > 0 ? 1 : 0) + (on.y > 0 ? 2 : 0) + (on.z > 0 ? 4 : 0)];
        ++quadrants[(disc.x > 0 ? 1 : 0) + (disc.y > 0 ? 2 : 0)];
    }
    // Again half an even share: 250 draws per octant, and 500 per quadrant below.
    for (const int n : octants)
        EXPECT_GT(n, 4000 / 8 / 2);
    for (const int n : quadrants)
        EXPECT_GT(n, 4000 / 4 / 2);
}

} // namespace
} // namespace kt
