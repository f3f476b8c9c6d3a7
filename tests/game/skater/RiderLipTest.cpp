// A quarter pipe like the tutorial's (radius 4 m up to a deck 3.4 m high, a lip of about 81 degrees):
// a rider riding up it fast leaves the lip into the air instead of rolling over the coping onto the
// deck, and a rider rolling off the deck over the lip still follows the transition down.
#include "RiderTestWorld.h"

#include <algorithm>

namespace kt::ridertest {
namespace {

constexpr float kRadius = 4.0f, kHeight = 3.4f, kDeck = 3.0f, kHalfWidth = 5.0f;

class Lip : public RiderWorld {
protected:
    // Flat for z < 0, the transition in 6-degree facets up to the lip, then the deck.
    static float LipZ() {
        const float angle = std::acos((kRadius - kHeight) / kRadius);
        return kRadius * std::sin(angle);
    }
    static void QuarterPipe() {
        const float lipAngle = std::acos((kRadius - kHeight) / kRadius);
        std::vector<glm::vec2> profile{{-20.0f, 0.0f}};
        const int facets = static_cast<int>(std::ceil(lipAngle / (6.0f * kDeg2Rad)));
        for (int i = 0; i <= facets; ++i) {
            const float a = lipAngle * static_cast<float>(i) / static_cast<float>(facets);
            profile.push_back({kRadius * std::sin(a), kRadius - kRadius * std::cos(a)});
        }
        profile.push_back({LipZ() + kDeck, kHeight});
        std::vector<glm::vec3> vertices;
        std::vector<uint32_t> indices;
        for (const glm::vec2& p : profile) {
            vertices.push_back({-kHalfWidth, p.y, p.x});
            vertices.push_back({kHalfWidth, p.y, p.x});
        }
        for (uint32_t i = 0; i + 1 < profile.size(); ++i) {
            const uint32_t a = 2 * i;
            indices.insert(indices.end(), {a, a + 2, a + 3, a, a + 3, a + 1});
        }
        Mesh("Quarter Pipe", std::move(vertices), std::move(indices));
    }
};

// From 9.5 m/s on the flat the rider reaches the lip climbing about as fast as the tutorial's rider
// that rolled onto the deck; faster riders had their takeoff bent towards the deck.
TEST_F(Lip, ARiderRidingUpFastLeavesTheLipIntoTheAir) {
    for (const float speed : {9.5f, 11.5f, 14.0f}) {
        SCOPED_TRACE("speed " + std::to_string(speed));
        NewWorld();
        QuarterPipe();
        PMC* r = RiderIn(State::Grounded, {0.0f, 0.0f, -3.0f}, kIdentityRotation, {0.0f, 0.0f, speed});
        float highest = 0.0f;
        glm::vec3 takeoff{};
        int ticks = 0, groundedOnDeck = 0; // before the first takeoff
        for (; ticks < 150 && r->state != State::Crashed; ++ticks) {
            const State before = r->state;
            Step();
            const glm::vec3 p = r->transform().position();
            if (before == State::Grounded && r->state == State::Airborne && takeoff == glm::vec3{})
                takeoff = r->velocity;
            if (r->state == State::Grounded && takeoff == glm::vec3{} && p.z > LipZ() + 0.2f)
                ++groundedOnDeck;
            highest = std::max(highest, p.y);
            ExpectFinite(*r);
        }
        EXPECT_EQ(groundedOnDeck, 0) << "the rider rolled over the lip onto the deck";
        // It leaves climbing about as steeply as the lip, and rises well above the deck.
        EXPECT_GT(takeoff.y, 2.0f * std::abs(takeoff.z))
            << "takeoff velocity " << takeoff.y << ", " << takeoff.z;
        EXPECT_GT(highest, kHeight + 0.5f);
    }
}

TEST_F(Lip, ARiderRollingOffTheDeckFollowsTheTransitionDown) {
    QuarterPipe();
    PMC* r = RiderIn(State::Grounded, {0.0f, kHeight, LipZ() + 0.5f}, LookRotation({0, 0, -1}, kUp),
                     {0.0f, 0.0f, -2.0f});
    int ticks = 0;
    for (; ticks < 150 && r->transform().position().z > -1.0f; ++ticks) {
        Step();
        ASSERT_EQ(r->state, State::Grounded) << "at tick " << ticks;
    }
    EXPECT_LT(r->transform().position().z, -1.0f) << "never reached the flat";
    EXPECT_GT(glm::length(r->velocity), 5.0f);
}

} // namespace
} // namespace kt::ridertest
