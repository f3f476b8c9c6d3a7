// The skateboard on a crash: it leaves with the rider (the full crash velocity and the spin it had),
// falls, comes to rest on what is under it, and goes with the rider on a respawn.
#include "CrashTestWorld.h"

#include "ScratchFile.h"
#include "app/ride/RideLoop.h"
#include "engine/core/Find.h"
#include "engine/physics/Physics.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <deque>
#include <fstream>

namespace kt::crashtest {
namespace {

Rigidbody* BoardOf(PMC& rider) {
    auto* handler = rider.gameObject().GetComponent<CrashHandler>();
    return handler ? handler->board.Get() : nullptr;
}

// Where the board's middle is in the rider's frame when it stands on the deck (the template's value).
constexpr glm::vec3 kBoardMiddle{0.0f, 0.0725f, 0.0f};

class CrashBoard : public CrashWorld {};

// The rider's own board, from its template, released in the air while the rider turns: it takes the
// whole crash velocity (not a share, as the ragdoll's bodies do) and the turn it had, cut to the
// limit; then it falls onto the ground, ahead of where the crash happened, and stays there, on it.
// Only from the crash on is it solid: riding, the queries for the ground pass through it.
TEST_F(CrashBoard, LeavesWithTheCrashVelocityAndItsSpinAndLandsOnTheGround) {
    struct Case {
        float degreesPerStep; // the rider's turn about up before the crash
        float spin;           // degrees/s the board keeps
    };
    for (const Case& c : {Case{6.0f, 300.0f}, Case{30.0f, 720.0f}}) {
        SCOPED_TRACE(testing::Message() << c.degreesPerStep << " degrees a step");
        NewCrashWorld();
        Plane();
        GameObject* object = Instantiate(TemplateRef{"rider"}, {0, 2, 0}, ridertest::kIdentityRotation);
        ASSERT_NE(object, nullptr);
        PMC* rider = object->GetComponent<PMC>();
        Rigidbody* board = BoardOf(*rider);
        ASSERT_NE(board, nullptr);
        handler = object->GetComponent<CrashHandler>();
        for (int i = 1; i <= 5; ++i) {
            rider->transform().SetRotation(
                glm::angleAxis(i * c.degreesPerStep * kDeg2Rad, glm::vec3(0, 1, 0)));
            Step();
            EXPECT_TRUE(board->isKinematic);
        }
        // Riding, what looks for the ground under the rider finds the ground, not the board.
        const LayerMask notTheRider{LayerMask::Everything().value &
                                    ~LayerMask::GetMask({"Rider", "Ragdoll"}).value};
        RaycastHit hit;
        const glm::vec3 crashPoint = board->transform().position();
        ASSERT_TRUE(Physics::Raycast(crashPoint + glm::vec3(0, 1, 0), {0, -1, 0}, hit, 5.0f, notTheRider));
        EXPECT_EQ(hit.collider->gameObject().name(), "Plane");
        const glm::vec3 velocity(0.0f, 1.0f, 5.0f);
        handler->Crash(velocity);
        EXPECT_FALSE(board->isKinematic);
        EXPECT_EQ(board->collisionDetectionMode, CollisionDetectionMode::Continuous);
        ExpectNear(board->velocity(), velocity, 1e-5f);
        ExpectNear(board->angularVelocity(), glm::vec3(0, c.spin, 0), 0.5f);
        Step();
        ExpectNear(board->angularVelocity(), glm::vec3(0, c.spin, 0), 1.0f); // handed to the simulation

        Steps(150);
        const glm::vec3 rest = board->transform().position();
        EXPECT_GT(rest.z - crashPoint.z, 1.5f);
        EXPECT_GT(rest.y, 0.06f); // the box's half height above the plane at y = 0: on it, not in it
        EXPECT_LT(rest.y, 0.12f); // and not above it: lying on its wheels, its side or its grip
        EXPECT_LT(glm::length(board->velocity()), 0.05f);
        ASSERT_TRUE(Physics::Raycast(rest + glm::vec3(0, 1, 0), {0, -1, 0}, hit, 5.0f, notTheRider));
        EXPECT_EQ(hit.collider->attachedRigidbody(), board); // crashed, it is solid
    }
}

// A crash as the rider meets the ground nose first, a little into it, the board turned into it:
// released where it was, its middle under the ground's surface, the board would be pushed out through
// the underside and fall out of the world. It is moved back clear of the ground first, and comes to
// rest on top of it. A board that lies on the ground (a crash on the flat) is released where it is.
TEST_F(CrashBoard, ASunkBoardIsFreedOntoTheSurfaceItWasIn) {
    struct Case {
        float pitch;        // degrees, nose down
        float height;       // m, of the rider's feet
        glm::vec3 velocity; // m/s at the crash
        bool moved;         // before the release
    };
    for (const Case& c : {Case{50.0f, -0.12f, {0, -5, 3}, true}, Case{50.0f, -0.12f, {0, 0, 0}, true},
                          Case{0.0f, 0.0f, {0, 0, 3}, false}}) {
        SCOPED_TRACE(testing::Message()
                     << "pitch " << c.pitch << ", velocity " << c.velocity.y << " " << c.velocity.z);
        NewCrashWorld();
        Plane();
        const glm::quat noseDown = glm::angleAxis(c.pitch * kDeg2Rad, glm::vec3(1, 0, 0));
        GameObject* object = Instantiate(TemplateRef{"rider"}, {0, c.height, 0}, noseDown);
        ASSERT_NE(object, nullptr);
        Rigidbody* board = BoardOf(*object->GetComponent<PMC>());
        ASSERT_NE(board, nullptr);
        Steps(2);
        const glm::vec3 before = board->transform().position();
        object->GetComponent<CrashHandler>()->Crash(c.velocity);
        EXPECT_EQ(glm::distance(board->transform().position(), before) > 0.01f, c.moved);
        Steps(150);
        const glm::vec3 rest = board->transform().position();
        EXPECT_GT(rest.y, 0.06f); // on the plane, not in it or under it
        EXPECT_LT(rest.y, 0.12f);
        EXPECT_LT(glm::length(board->velocity()), 0.05f);
    }
}

// The whole ride that crashes on "Park" (a grab held into a landing by the coping), three times in a
// row: each time the board leaves the crash point with the rider and comes to rest on the ramp or the
// flat, neither below the surface nor above it; the respawn brings a fresh rider whose board is back
// under its feet, the old one gone, and no crash leaves a body behind.
TEST(CrashBoardRide, LeavesWithTheRiderRestsOnTheParkAndComesBackWithTheRespawn) {
    using Json = nlohmann::ordered_json;
    const std::string content = std::string(KICKTURN_TEST_DATA) + "/../../content";
    Json script = Json::parse(std::ifstream(content + "/scripts/park_crash.json"));
    // The board rolls to and fro in the pipe for a while: the respawn waits until it has stopped.
    Json& wait = script["segments"][6];
    ASSERT_EQ(wait["ticks"], 150);
    wait["ticks"] = 450;
    const Json once = script["segments"];
    for (int i = 0; i < 2; ++i)
        for (const Json& segment : once)
            script["segments"].push_back(segment);
    const test::ScratchFile file("kickturn-park-crashes", script.dump());

    RideOptions options;
    options.scene = "Park";
    options.script = file.path();
    options.problemsToConsole = false;
    RideLoop loop(options);
    ASSERT_TRUE(loop.CheckOutputs() && loop.Start() && loop.Load());
    const LayerMask park = LayerMask::GetMask({"Default", "Skate", "Unskatable", "Crash"});

    size_t bodies = 0;
    int crashes = 0, respawns = 0;
    PMC* rider = nullptr;
    Ref<Rigidbody> board;
    glm::vec3 crashPoint(0.0f), crashVelocity(0.0f);
    bool crashed = false;
    std::deque<glm::vec3> recent; // the crashed board's positions, the last 21 frames
    float gap = NAN;              // its height above the surface under it, on the last frame
    // Checked once the crashed rider has gone: on its last frame the board had left and come to rest
    // on the park.
    const auto expectAtRest = [&] {
        SCOPED_TRACE(testing::Message() << "crash " << crashes);
        EXPECT_GT(glm::distance(recent.back(), crashPoint), 1.0f);
        EXPECT_LT(glm::distance(recent.back(), recent.front()), 0.02f); // still over the last 20 frames
        EXPECT_GT(gap, 0.05f); // above the surface under it: not through it
        EXPECT_LT(gap, 0.2f);  // and lying on it, not floating
    };

    while (loop.Continues()) {
        ASSERT_TRUE(loop.Step(0.0));
        SCOPED_TRACE(testing::Message() << "frame " << loop.frame() - 1);
        const size_t now = FindObjectsOfType<Rigidbody>().size();
        if (bodies == 0) bodies = now;
        ASSERT_EQ(now, bodies);

        PMC* latest = PMC::LatestInstance.Get();
        ASSERT_NE(latest, nullptr);
        if (latest != rider) {
            if (rider) {
                ++respawns;
                if (crashed) expectAtRest();
                EXPECT_FALSE(board.IsAlive()); // gone with the old rider
            }
            rider = latest;
            board = Ref<Rigidbody>(BoardOf(*rider));
            ASSERT_TRUE(board.IsAlive());
            crashed = false;
            // Back under the rider's feet, where the template has it.
            Rigidbody* b = board.Get();
            EXPECT_TRUE(b->isKinematic);
            ExpectNear(rider->transform().InverseTransformPoint(b->transform().position()), kBoardMiddle,
                       1e-3f);
            for (const char* foot :
                 {"Model/Hips/UpperLegL/LowerLegL/FootL", "Model/Hips/UpperLegR/LowerLegR/FootR"}) {
                const glm::vec3 onBoard =
                    b->transform().InverseTransformPoint(rider->transform().Find(foot)->position());
                EXPECT_LT(std::fabs(onBoard.x), 0.1f) << foot;
                EXPECT_LT(std::fabs(onBoard.z), 0.35f) << foot;
                EXPECT_NEAR(onBoard.y, 0.11f, 0.05f) << foot; // the ankle over the deck
            }
        }
        Rigidbody* b = board.Get();
        if (rider->State() != State::Crashed) {
            crashPoint = b->transform().position();
            crashVelocity = rider->Velocity();
            continue;
        }
        if (!crashed) {
            crashed = true;
            ++crashes;
            recent.clear();
            EXPECT_FALSE(b->isKinematic);
            // The first step takes it the way the rider was going.
            EXPECT_GT(glm::dot(b->transform().position() - crashPoint, crashVelocity), 0.0f);
        }
        const glm::vec3 p = b->transform().position();
        recent.push_back(p);
        if (recent.size() > 21) recent.pop_front();
        RaycastHit hit;
        gap = Physics::Raycast(p + glm::vec3(0, 1, 0), glm::vec3(0, -1, 0), hit, 3.0f, park)
                  ? p.y - hit.point.y
                  : NAN;
    }
    loop.Finish();
    EXPECT_EQ(crashes, 3);
    EXPECT_EQ(respawns, 3);
}

} // namespace
} // namespace kt::crashtest
