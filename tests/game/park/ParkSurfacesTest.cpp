// The shipped test parks under real Bullet queries: the bank's slope, the quarter pipe's arc and deck,
// copings on the lip and found by the grind search but not by the ground probe, the bowl's closed
// coping, the layer of every role, and the half pipe's start. Dimensions are those of
// content/scenes/README.md.
#include "TestMath.h"
#include "engine/core/Find.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneManager.h"
#include "engine/spline/Spline.h"
#include "game/park/Park.h"
#include "game/skater/GrindSpline.h"

#include <gtest/gtest.h>

#include "game/park/ParkTestWorld.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace kt {
namespace {

// Every layer but the rider's own: the scenes hold a rider at the start, whose sensor capsule and
// ragdoll bones are not the park's.
LayerMask ParkLayers() {
    return {LayerMask::Everything().value & ~LayerMask::GetMask({"Rider", "Ragdoll"}).value};
}

using parktest::ContentOptions;
using parktest::kContentDir;
using parktest::LoadPark;
using parktest::Mask;

// The first surface straight below (x, z) from 50 m up.
bool Down(float x, float z, RaycastHit& hit, LayerMask mask) {
    return Physics::Raycast({x, 50.0f, z}, {0.0f, -1.0f, 0.0f}, hit, 100.0f, mask);
}

std::string LayerOf(const RaycastHit& hit) {
    return hit.collider ? Engine::Current().layers().LayerToName(hit.collider->gameObject().layer())
                        : "nothing";
}

// The half pipe scene: R 3, H 2.6, W 8, flat bottom 4, decks 3, centred on the origin along z.
constexpr float kRadius = 3.0f, kHeight = 2.6f, kWidth = 8.0f, kFlat = 4.0f;
const float kLip = 0.5f * kFlat + std::sqrt(kRadius * kRadius - (kRadius - kHeight) * (kRadius - kHeight));

using test::ExpectNear;

const Spline* SplineOf(const std::string& object) {
    GameObject* found = FindObjectOfType<Park>()->gameObject().FindChild(object);
    EXPECT_NE(found, nullptr) << object;
    return found ? found->GetComponent<Spline>() : nullptr;
}

TEST(ParkBank, RayMeetsTheSlopeAtItsHeightTwentyDegreesFromUp) {
    Engine engine(ContentOptions());
    ASSERT_NE(LoadPark(engine, "bank"), nullptr);
    // The bank's foot is at z = 4; it rises 20 degrees over 4 m to a deck 2 m deep; flat all round.
    const float slope = std::tan(20.0f * kDeg2Rad);
    const glm::vec3 bankNormal(0.0f, std::cos(20.0f * kDeg2Rad), -std::sin(20.0f * kDeg2Rad));
    struct Case {
        float x, z, height;
        glm::vec3 normal;
    };
    for (const Case& c :
         {Case{0.0f, 4.5f, 0.5f * slope, bankNormal}, Case{-3.5f, 6.0f, 2.0f * slope, bankNormal},
          Case{3.0f, 7.9f, 3.9f * slope, bankNormal}, Case{1.0f, 9.0f, 4.0f * slope, kUp},
          Case{0.0f, 2.0f, 0.0f, kUp}, Case{-5.0f, 6.0f, 0.0f, kUp}}) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " z " << c.z);
        RaycastHit hit;
        ASSERT_TRUE(Down(c.x, c.z, hit, Mask("Skate")));
        EXPECT_NEAR(hit.point.y, c.height, 1e-4f);
        ExpectNear(hit.normal, c.normal, 1e-4f);
    }
    RaycastHit hit;
    ASSERT_TRUE(Down(0.0f, 6.0f, hit, Mask("Skate")));
    EXPECT_NEAR(Angle(hit.normal, kUp), 20.0f, 1e-2f);
}

TEST(ParkQuarterPipe, SurfaceFollowsTheArcUpToTheDeck) {
    Engine engine(ContentOptions());
    ASSERT_NE(LoadPark(engine, "halfpipe"), nullptr);
    // Rays from each transition's centre, out to the surface at several heights: the mesh's chords lie
    // within a few millimetres of the arc and its facets within half a segment (at most 8 degrees) of
    // its normal, which points back at the centre.
    for (const float side : {1.0f, -1.0f}) {
        const glm::vec3 centre(0.0f, kRadius, side * 0.5f * kFlat);
        for (const float height : {0.1f, 0.6f, 1.3f, 2.0f, 2.55f}) {
            SCOPED_TRACE(testing::Message() << "side " << side << " height " << height);
            const float angle = std::acos((kRadius - height) / kRadius);
            const glm::vec3 out(0.0f, -std::cos(angle), side * std::sin(angle));
            for (const float x : {-3.0f, 0.5f, 3.9f}) {
                RaycastHit hit;
                ASSERT_TRUE(
                    Physics::Raycast(centre + glm::vec3(x, 0, 0), out, hit, 2.0f * kRadius, Mask("Skate")));
                EXPECT_NEAR(hit.distance, kRadius, 0.01f);
                EXPECT_LT(Angle(hit.normal, -out), 4.0f);
                EXPECT_EQ(hit.collider->gameObject().name(), "halfpipe Skate");
            }
        }
    }
    // The decks, flat at the lip's height from the lip to their back edge.
    for (const float z : {kLip + 0.02f, kLip + 1.5f, kLip + 2.95f, -kLip - 0.02f, -kLip - 2.95f}) {
        SCOPED_TRACE(testing::Message() << "deck at z " << z);
        RaycastHit hit;
        ASSERT_TRUE(Down(1.0f, z, hit, Mask("Skate")));
        EXPECT_NEAR(hit.point.y, kHeight, 1e-4f);
        ExpectNear(hit.normal, kUp, 1e-5f);
    }
}

TEST(ParkQuarterPipe, CopingRunsAlongTheLipJustAboveTheDeck) {
    Engine engine(ContentOptions());
    ASSERT_NE(LoadPark(engine, "halfpipe"), nullptr);
    for (const auto& [name, lip] :
         {std::pair{"halfpipe Coping Front", kLip}, std::pair{"halfpipe Coping Back", -kLip}}) {
        SCOPED_TRACE(name);
        const Spline* coping = SplineOf(name);
        ASSERT_NE(coping, nullptr);
        EXPECT_FALSE(coping->isClosed());
        EXPECT_NEAR(coping->length(), kWidth, 1e-3f);
        const float back = lip > 0.0f ? 1.0f : -1.0f; // towards the deck
        for (const float t : {0.0f, 0.5f, 1.0f}) {
            SCOPED_TRACE(t);
            const glm::vec3 p = coping->GetPosition(t);
            EXPECT_NEAR(p.x, (t - 0.5f) * kWidth, 1e-4f);
            EXPECT_NEAR(p.z, lip, 1e-4f);
            // On top of the pipe: a little above the deck, so that a board grinding it rests on it.
            EXPECT_GT(p.y, kHeight + 0.005f);
            EXPECT_LT(p.y, kHeight + 0.05f);
            // The surface under it: the deck just behind, already the transition just in front.
            const float x = std::clamp(p.x, -0.49f * kWidth, 0.49f * kWidth);
            RaycastHit hit;
            ASSERT_TRUE(Down(x, p.z + 0.02f * back, hit, Mask("Skate")));
            EXPECT_NEAR(hit.point.y, kHeight, 1e-4f);
            ASSERT_TRUE(Down(x, p.z - 0.05f * back, hit, Mask("Skate")));
            EXPECT_LT(hit.point.y, kHeight - 0.1f);
        }
    }
}

TEST(ParkQuarterPipe, GrindSearchFindsTheCopingsTheGroundProbeDoesNot) {
    Engine engine(ContentOptions());
    Park* park = LoadPark(engine, "halfpipe");
    ASSERT_NE(park, nullptr);
    // The rider's search: a sphere of 10 m round the rider, on the GrindSpline layer. From the start on
    // the back deck the front coping lies 10.25 m away; from the flat bottom both are in reach.
    struct Case {
        glm::vec3 rider;
        std::set<std::string> copings;
    };
    const glm::vec3 start = park->riderStart()->position() + glm::vec3(0.0f, 0.5f, 0.0f);
    for (const Case& c : {Case{start, {"halfpipe Coping Back"}},
                          Case{{0.0f, 0.5f, 0.0f}, {"halfpipe Coping Back", "halfpipe Coping Front"}}}) {
        SCOPED_TRACE(testing::Message() << "rider at z " << c.rider.z);
        std::set<std::string> found;
        for (Collider* collider : Physics::OverlapSphere(c.rider, 10.0f, Mask("GrindSpline"))) {
            const GrindSpline* grind = collider->gameObject().GetComponent<GrindSpline>();
            ASSERT_NE(grind, nullptr) << collider->gameObject().name();
            EXPECT_EQ(grind->splineType, GrindSpline::SplineType::Coping);
            EXPECT_NE(collider->gameObject().GetComponent<Spline>(), nullptr);
            found.insert(collider->gameObject().name());
        }
        EXPECT_EQ(found, c.copings);
    }

    // Straight down onto the coping: the ground probe's mask passes through it to the lip; with every
    // layer, the pipe is the first thing hit.
    for (const float z : {kLip, -kLip}) {
        SCOPED_TRACE(z);
        RaycastHit hit;
        ASSERT_TRUE(Down(0.0f, z, hit, Mask("Skate")));
        EXPECT_EQ(hit.collider->gameObject().GetComponent<GrindSpline>(), nullptr);
        EXPECT_NEAR(hit.point.y, kHeight, 1e-3f);
        ASSERT_TRUE(Down(0.0f, z, hit, ParkLayers()));
        EXPECT_NE(hit.collider->gameObject().GetComponent<GrindSpline>(), nullptr);
        EXPECT_NEAR(hit.point.y, kHeight + 0.02f, 2e-3f);
    }
}

TEST(ParkBowl, CopingIsAClosedLoopRoundTheLip) {
    Engine engine(ContentOptions());
    ASSERT_NE(LoadPark(engine, "bowl"), nullptr);
    // The bowl is sunk so that its deck is the ground: floor radius 3 at y = -2.5, transition radius 3.
    const float lipRadius = 3.0f + std::sqrt(9.0f - 0.25f);
    const Spline* coping = SplineOf("bowl Coping");
    ASSERT_NE(coping, nullptr);
    EXPECT_TRUE(coping->isClosed());
    EXPECT_NEAR(coping->length(), 2.0f * std::numbers::pi_v<float> * lipRadius, 0.01f);
    float turned = 0.0f;
    glm::vec3 previous = coping->GetPosition(0.0f);
    constexpr int kSamples = 200;
    for (int i = 1; i <= kSamples; ++i) {
        const glm::vec3 p = coping->GetPosition(static_cast<float>(i) / kSamples);
        SCOPED_TRACE(i);
        EXPECT_NEAR(std::hypot(p.x, p.z), lipRadius, 2e-3f);
        EXPECT_NEAR(p.y, 0.02f, 1e-4f);
        turned += SignedAngle({previous.x, 0, previous.z}, {p.x, 0, p.z}, kUp);
        previous = p;
    }
    EXPECT_NEAR(std::abs(turned), 360.0f, 0.1f); // once round the bowl's axis
    ExpectNear(coping->GetPosition(1.0f), coping->GetPosition(0.0f), 1e-4f);

    // The deck is the ground just outside the coping; inside, the transition falls away.
    for (const float a : {0.0f, 45.0f, 200.0f}) {
        SCOPED_TRACE(a);
        const glm::vec3 d(std::cos(a * kDeg2Rad), 0.0f, std::sin(a * kDeg2Rad));
        RaycastHit hit;
        ASSERT_TRUE(Down((lipRadius + 0.05f) * d.x, (lipRadius + 0.05f) * d.z, hit, Mask("Skate")));
        EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
        ASSERT_TRUE(Down((lipRadius - 1.0f) * d.x, (lipRadius - 1.0f) * d.z, hit, Mask("Skate")));
        EXPECT_LT(hit.point.y, -1.0f);
        ASSERT_TRUE(Down(0.0f, 0.0f, hit, Mask("Skate")));
        EXPECT_NEAR(hit.point.y, -2.5f, 1e-4f);
    }
}

TEST(ParkLayers, EachRoleIsOnItsLayer) {
    // Probes at known places: straight down onto skateable surfaces, sideways into walls and posts.
    struct Case {
        const char* scene;
        glm::vec3 origin, direction;
        const char* layer;
        const char* object;
    };
    const Case cases[] = {
        {"halfpipe", {0, 10, 6.5f}, {0, -1, 0}, "Skate", "halfpipe Skate"},
        {"halfpipe", {0, 10, 0}, {0, -1, 0}, "Skate", "halfpipe Skate"},
        {"halfpipe", {0, 10, 12}, {0, -1, 0}, "Skate", "ground Skate"},
        {"halfpipe", {-10, 1, 6}, {1, 0, 0}, "Unskatable", "halfpipe Walls"},
        {"halfpipe", {10, 0.5f, -4}, {-1, 0, 0}, "Unskatable", "halfpipe Walls"},
        {"halfpipe", {0, 1, 12}, {0, 0, -1}, "Unskatable", "halfpipe Walls"},
        {"rail", {0, 0.1f, -10}, {0, 0, 1}, "Crash", "rail Crash"},
        {"rail", {0, 10, 0}, {0, -1, 0}, "GrindSpline", "rail Rail"},
        {"Park", {0, 10, 0}, {0, -1, 0}, "Skate", "ground Skate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scene << " " << c.object);
        Engine engine(ContentOptions());
        ASSERT_NE(LoadPark(engine, c.scene), nullptr);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(c.origin, c.direction, hit, 30.0f, ParkLayers()));
        EXPECT_EQ(LayerOf(hit), c.layer);
        EXPECT_EQ(hit.collider->gameObject().name(), c.object);
    }

    // And every collider of the mixed park: its object is on the layer of the surface it was made of,
    // grind objects on GrindSpline, and nothing else on the Skate layer but skateable surfaces.
    Engine engine(ContentOptions());
    Park* park = LoadPark(engine, "Park");
    ASSERT_NE(park, nullptr);
    const char* byMaterial[] = {"Skate", "Unskatable", "GrindSpline", "Crash"};
    std::set<std::string> seen;
    for (Transform* child : park->transform().children()) {
        GameObject& object = child->gameObject();
        SCOPED_TRACE(object.name());
        const auto surface = std::find_if(park->geometry().surfaces.begin(), park->geometry().surfaces.end(),
                                          [&](const ParkSurface& s) { return s.name == object.name(); });
        if (object.name() == "RiderStart" || object.name() == "Safety Net" || child == park->renderRoot()) {
            EXPECT_EQ(object.GetComponent<Collider>(), nullptr);
            continue;
        }
        ASSERT_NE(surface, park->geometry().surfaces.end());
        ASSERT_EQ(object.GetComponents<Collider>().size(), 1u);
        const std::string layer = engine.layers().LayerToName(object.layer());
        EXPECT_EQ(layer, byMaterial[static_cast<int>(surface->material)]);
        EXPECT_EQ(object.GetComponent<GrindSpline>() != nullptr, layer == "GrindSpline");
        seen.insert(layer);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"Skate", "Unskatable", "GrindSpline", "Crash"}));
}

TEST(ParkStart, HalfPipeStartsOnTheDeckFacingIntoThePipe) {
    Engine engine(ContentOptions());
    Park* park = LoadPark(engine, "halfpipe");
    ASSERT_NE(park, nullptr);
    const Transform* start = park->riderStart();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->gameObject().name(), "RiderStart");
    const glm::vec3 p = start->position();
    const glm::vec3 forward = start->forward();
    // On the back deck, 0.3 m behind the lip, at the deck's height, level.
    ExpectNear(p, {0.0f, kHeight, -kLip - 0.3f}, 1e-4f);
    ExpectNear(start->up(), kUp, 1e-5f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(p + kUp, -kUp, hit, 2.0f, Mask("Skate")));
    EXPECT_NEAR(hit.point.y, p.y, 1e-4f);
    // Facing over the coping, towards the pipe's middle, and down into the transition beyond.
    ExpectNear(forward, kForward, 1e-5f);
    EXPECT_TRUE(Physics::Raycast(p + 0.01f * kUp, forward, hit, 1.0f, Mask("GrindSpline")));
    EXPECT_FALSE(Physics::Raycast(p + 0.1f * kUp, forward, hit, 2.0f, Mask("GrindSpline")));
    ASSERT_TRUE(Physics::Raycast(p + forward + kUp, -kUp, hit, 5.0f, Mask("Skate")));
    EXPECT_LT(hit.point.y, kHeight - 0.3f);
}

} // namespace
} // namespace kt
