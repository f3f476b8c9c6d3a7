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

TEST_F(Coping, FlightIsDrawnOntoTheLineAndLetGoBeyondItsEnds) {
    struct Case {
        const char* name;
        float x;
        float gravityY; // GRAVITY_DIR's y: a length of 2 leaves the hold as a unit vector, zero stays zero
        bool pulls;
    };
    for (const Case& c : {Case{"over the coping", 0, -2, true}, Case{"over it without gravity", 0, 0, true},
                          Case{"beyond its end", 6, -2, false}}) {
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
        r->GRAVITY_DIR = {0, c.gravityY, 0};
        float lastTilt = Angle(r->transform().up(), side);
        float vy = 3.0f;
        float vz = 2.0f;
        float z = 0.3f;
        const float damp = 1.0f - 0.3f * kDt;
        const float drag = 1.0f - 0.05f * kDt;
        for (int tick = 1; tick <= 3; ++tick) {
            Step();
            // (Gravity of length 2 until the first hold has made it a unit vector.)
            const float gravity = c.pulls && tick > 1 ? std::abs(c.gravityY) / 2.0f : std::abs(c.gravityY);
            vy = (vy - gravity * 5.5f * kDt) * drag;
            EXPECT_NEAR(r->velocity.y, vy, 1e-5f);
            EXPECT_GT(r->velocity.x, 0.9f);
            const float tilt = Angle(r->transform().up(), side);
            if (c.pulls) {
                // Only the coping's direction is kept of the horizontal velocity; the rider is drawn
                // across at 5 per second onto the line, and the board's up turns at 360 per second
                // towards the side the coping faces.
                EXPECT_EQ(r->velocity.z, 0.0f);
                EXPECT_NEAR(r->transform().position().z,
                            std::max(0.3f - 0.1f * static_cast<float>(tick), 0.0f), 1e-5f)
                    << "tick " << tick;
                EXPECT_NEAR(tilt, lastTilt - 360.0f * kDt, 1e-2f) << "tick " << tick;
                EXPECT_EQ(r->currentCoping.Get(), coping);
            } else {
                // Let go at once: the flight keeps its own velocity, and neither pull nor turn follows.
                z += vz * kDt;
                vz *= drag * damp;
                EXPECT_NEAR(r->velocity.z, vz, 1e-5f);
                EXPECT_NEAR(r->transform().position().z, z, 1e-5f);
                EXPECT_EQ(tilt, lastTilt);
                EXPECT_EQ(r->currentCoping.Get(), nullptr);
            }
            lastTilt = tilt;
        }
        ExpectNear(r->GRAVITY_DIR, glm::vec3(0, c.pulls ? c.gravityY / 2.0f : c.gravityY, 0), 1e-6f);
        ExpectFinite(*r);
    }
}

TEST_F(Coping, DriftingOutOfReachLetsGoButACopingSetFromAfarDrawsTheRiderIn) {
    GrindSpline* coping = CopingLine();
    PMC* r = RiderIn(State::Airborne, {0, 0.5f, 3.0f}, Euler(0, 90, 0));
    r->autoAlign = false;
    r->rotationInit = true;
    r->currentCoping = Ref<GrindSpline>(coping); // a transfer, 3 m from the line
    r->velocity = {1, 3, 0};
    Steps(5);
    EXPECT_EQ(r->currentCoping.Get(), coping) << "still drawn in from afar";
    EXPECT_NEAR(r->transform().position().z, 2.5f, 1e-4f);
    Steps(20);
    ASSERT_EQ(r->currentCoping.Get(), coping);
    EXPECT_NEAR(r->transform().position().z, 0.5f, 1e-4f) << "within reach now";
    // Carried across out of reach (a high air over the line is not: height does not count).
    r->transform().SetPosition({r->transform().position().x, 8.0f, 0.9f});
    Step();
    EXPECT_EQ(r->currentCoping.Get(), coping);
    r->transform().SetPosition({r->transform().position().x, 8.0f, 1.3f});
    Step();
    EXPECT_EQ(r->currentCoping.Get(), nullptr);
}

} // namespace
} // namespace kt::ridertest
