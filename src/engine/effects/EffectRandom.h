// The random stream of one effect run.
//
// Each particle system draws its particles from a stream of its own, seeded once per run: from its
// `randomSeed` when that is set (every run then repeats), else from one draw of the engine's seeded
// `Random`. So the engine's stream moves by one number per run, not by one per particle, and the
// game's own random choices do not depend on how many particles the frame rate let an effect emit.
// splitmix64 underneath, mapped to floats exactly as `Random::Value` maps its draws; rejection
// sampling for the ball and the disc, no trigonometry.
#pragma once

#include "engine/services/Random.h"

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cmath>
#include <cstdint>

namespace kt {

class EffectRandom {
public:
    void Seed(uint64_t seed) { state_ = seed; }

    uint64_t NextU64() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1].
    float Value() { return Random::ValueFromBits(NextU64()); }
    float Range(float min, float max) { return min + (max - min) * Value(); }
    float Signed() { return 2.0f * Value() - 1.0f; }

    glm::vec3 InsideUnitSphere() {
        for (;;) {
            const glm::vec3 p{Signed(), Signed(), Signed()};
            if (glm::dot(p, p) <= 1.0f) return p;
        }
    }
    glm::vec2 InsideUnitCircle() {
        for (;;) {
            const glm::vec2 p{Signed(), Signed()};
            if (glm::dot(p, p) <= 1.0f) return p;
        }
    }
    glm::vec3 OnUnitSphere() {
        for (;;) {
            const glm::vec3 p = InsideUnitSphere();
            const float lengthSquared = glm::dot(p, p);
            if (lengthSquared > 1e-4f) return p / std::sqrt(lengthSquared);
        }
    }

private:
    uint64_t state_ = Random::kDefaultSeed;
};

} // namespace kt
