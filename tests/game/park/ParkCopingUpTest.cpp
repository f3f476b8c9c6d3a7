#include "game/park/ParkTestWorld.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/spline/Spline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kt {
namespace {

// A coping's up is the transition's normal at the lip, pointing into the ramp: a flight the coping
// guides turns the board's up towards the ramp, so a rider who goes up the wall comes down on it the
// right way up.
TEST(ParkCopingUp, IsTheLipNormalPointingIntoTheRamp) {
    struct Case {
        const char* scene;
        const char* coping;
        float t;
        glm::vec3 up;
    };
    const float lip = 82.3371f * kDeg2Rad;     // R 3, H 2.6
    const float bowlLip = 80.4059f * kDeg2Rad; // R 3, H 2.5
    for (const Case& c :
         {Case{"halfpipe", "Park/halfpipe Coping Back", 0.5f, {0, std::cos(lip), std::sin(lip)}},
          Case{"halfpipe", "Park/halfpipe Coping Front", 0.5f, {0, std::cos(lip), -std::sin(lip)}},
          Case{"bowl", "Park/bowl Coping", 0.0f, {0, 0, 0}}}) {
        SCOPED_TRACE(c.coping);
        Engine engine(parktest::ContentOptions());
        ASSERT_TRUE(parktest::LoadPark(engine, c.scene));
        GameObject* object = engine.world().Find(c.coping);
        ASSERT_TRUE(object);
        const Spline* spline = object->GetComponent<Spline>();
        ASSERT_TRUE(spline);
        const glm::vec3 up = spline->GetUp(c.t);
        if (c.up != glm::vec3(0.0f)) {
            EXPECT_NEAR(glm::distance(up, c.up), 0.0f, 2e-3f);
        } else {
            // Round the bowl: tilted by the lip angle towards the axis, at every point.
            for (float t : {0.0f, 0.13f, 0.5f, 0.77f}) {
                const glm::vec3 p = spline->GetPosition(t);
                const glm::vec3 inward = Normalize(glm::vec3(-p.x, 0.0f, -p.z));
                const glm::vec3 expected = std::cos(bowlLip) * kUp + std::sin(bowlLip) * inward;
                EXPECT_NEAR(glm::distance(spline->GetUp(t), expected), 0.0f, 2e-2f) << t;
            }
        }
    }
}

} // namespace
} // namespace kt
