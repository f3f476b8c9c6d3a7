#include "game/park/ParkTestWorld.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics.h"
#include "engine/spline/Spline.h"
#include "game/park/ParkGenerator.h"
#include "game/skater/GrindSpline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kt {
namespace {

// Every coping of every shipped park leans its up a few degrees from world up (a grinder follows it, so
// it must stand nearly upright), and the up's level part points into the ramp below the coping: a
// flight the coping guides turns the board's up that way, so a rider who goes up the wall comes back
// down on it. "Into the ramp" is checked on the colliders: a little way along it the riding surface is
// well below the coping, and as far the other way is the deck at the coping's height.
TEST(ParkCopingUp, LeansSlightlyFromWorldUpTowardsTheRamp) {
    int copings = 0;
    for (const char* scene : parktest::kShippedParks) {
        SCOPED_TRACE(scene);
        Engine engine(parktest::ContentOptions());
        ASSERT_TRUE(parktest::LoadPark(engine, scene));
        const LayerMask skate = parktest::Mask("Skate");
        for (GrindSpline* grind : FindObjectsOfType<GrindSpline>()) {
            if (grind->splineType != GrindSpline::SplineType::Coping) continue;
            SCOPED_TRACE(grind->gameObject().name());
            ++copings;
            const Spline* spline = grind->Spline();
            ASSERT_TRUE(spline);
            for (float t : {0.05f, 0.31f, 0.5f, 0.77f, 0.95f}) {
                SCOPED_TRACE(t);
                const glm::vec3 up = spline->GetUp(t);
                EXPECT_NEAR(Angle(up, kUp), ParkGenerator::kCopingLean, 0.2f);
                const glm::vec3 inward = Normalize(ProjectOnPlane(up, kUp));
                const glm::vec3 lip = spline->GetPosition(t);
                RaycastHit ramp, deck;
                ASSERT_TRUE(Physics::Raycast(lip + 0.4f * inward + 5.0f * kUp, -kUp, ramp, 20.0f, skate));
                EXPECT_LT(ramp.point.y, lip.y - 0.1f);
                ASSERT_TRUE(Physics::Raycast(lip - 0.4f * inward + 5.0f * kUp, -kUp, deck, 20.0f, skate));
                EXPECT_NEAR(deck.point.y, lip.y - ParkGenerator::kCopingRise, 0.01f);
            }
        }
    }
    EXPECT_GE(copings, 6); // the half pipes', the bowls', the quarter pipe's and the mega ramp's
}

} // namespace
} // namespace kt
