// Copings in the air: which spline a takeoff picks to guide the flight, and how the guidance holds the
// flight over the coping line (and stops pulling beyond its ends).
#include "RiderTestWorld.h"

namespace kt::ridertest {
namespace {

using Type = GrindSpline::SplineType;

class Coping : public RiderWorld {
protected:
    // A coping along +x at height 0 from x -5 to 5, rolled so that its up faces level (towards +z or
    // -z, whichever the roll gives).
    GrindSpline* CopingLine() { return Rail({-5, 0, 0}, {5, 0, 0}, Type::Coping, kIdentityRotation, 90.0f); }
};

TEST_F(Coping, TakeoffPicksTheNearestCopingWithinReach) {
    struct Line {
        Type type;
        float z;    // offset across, at rider height, from the rider at the origin
        float xEnd; // the line runs from x -5 to here
    };
    struct Case {
        const char* name;
        std::vector<Line> lines;
        int picked; // index in lines, -1 none
    };
    for (const Case& c :
         {Case{"a coping in reach", {{Type::Coping, 0.8f, 5}}, 0},
          Case{"a coping out of reach", {{Type::Coping, 1.2f, 5}}, -1},
          Case{"a rail in reach is not a coping", {{Type::Rail, 0.3f, 5}}, -1},
          Case{"a nearer rail does not hide the coping", {{Type::Rail, 0.3f, 5}, {Type::Coping, 0.8f, 5}}, 1},
          Case{"the nearer of two copings", {{Type::Coping, 0.9f, 5}, {Type::Coping, -0.6f, 5}}, 1},
          // Copings have no end test: beyond the end but within reach still guides.
          Case{"a coping ending just short", {{Type::Coping, 0.5f, -0.4f}}, 0},
          Case{"nothing near", {}, -1}}) {
        SCOPED_TRACE(c.name);
        NewWorld();
        std::vector<GrindSpline*> splines;
        for (const Line& l : c.lines)
            splines.push_back(Rail({-5, 0, l.z}, {l.xEnd, 0, l.z}, l.type));
        PMC* r = RiderIn(State::Grounded, {0, 0, 0});
        r->currentCoping = Ref<GrindSpline>(splines.empty() ? nullptr : splines[0]); // replaced at takeoff
        Step();
        r->SetState(State::Airborne, "");
        EXPECT_EQ(r->currentCoping.Get(), c.picked < 0 ? nullptr : splines[static_cast<size_t>(c.picked)]);
    }
}

TEST_F(Coping, FlightIsDrawnOntoTheLineUntilBeyondItsEnds) {
    struct Case {
        const char* name;
        float x;
        bool pulls;
    };
    for (const Case& c : {Case{"over the coping", 0, true}, Case{"beyond its end", 6, false}}) {
        SCOPED_TRACE(c.name);
        NewWorld();
        GrindSpline* coping = CopingLine();
        const glm::vec3 side = coping->Spline()->GetUp(0.5f);
        ASSERT_NEAR(side.y, 0.0f, 1e-5f) << "a coping facing level";
        PMC* r = RiderIn(State::Airborne, {c.x, 0.5f, 0.3f}, Euler(0, 90, 0)); // nose along the coping
        r->autoAlign = false;
        r->rotationInit = true;
        r->currentCoping = Ref<GrindSpline>(coping); // as a transfer trigger does
        r->velocity = {1, 3, 2};
        r->GRAVITY_DIR = {0, -2, 0};
        float lastTilt = Angle(r->transform().up(), side);
        float vy = 3.0f;
        for (int tick = 1; tick <= 3; ++tick) {
            Step();
            // Only the coping's direction is kept of the horizontal velocity, wherever the rider is; the
            // vertical velocity is the flight's own.
            EXPECT_EQ(r->velocity.z, 0.0f);
            EXPECT_GT(r->velocity.x, 0.9f);
            // (Gravity of length 2 until the first hold has made it a unit vector.)
            const float gravity = c.pulls && tick > 1 ? 1.0f : 2.0f;
            vy = (vy - gravity * 5.5f * kDt) * (1.0f - 0.05f * kDt);
            EXPECT_NEAR(r->velocity.y, vy, 1e-5f);
            const float z = r->transform().position().z;
            const float tilt = Angle(r->transform().up(), side);
            if (c.pulls) {
                // Drawn across at 5 per second, landing on the line; the board's up turns at 360 per second
                // towards the side the coping faces.
                EXPECT_NEAR(z, std::max(0.3f - 0.1f * static_cast<float>(tick), 0.0f), 1e-5f)
                    << "tick " << tick;
                EXPECT_NEAR(tilt, lastTilt - 360.0f * kDt, 1e-2f) << "tick " << tick;
            } else {
                EXPECT_EQ(z, 0.3f);
                EXPECT_EQ(tilt, lastTilt);
            }
            lastTilt = tilt;
        }
        EXPECT_EQ(r->currentCoping.Get(), coping);
        // The hold orthonormalises gravity with the coping's side in place, leaving it of unit length.
        ExpectNear(r->GRAVITY_DIR, glm::vec3(0, c.pulls ? -1.0f : -2.0f, 0), 1e-6f);
        ExpectFinite(*r);
    }
}

} // namespace
} // namespace kt::ridertest
