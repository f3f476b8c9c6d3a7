// The simulation: bodies falling and resting, transforms moved by code, joints holding, and trigger
// notices as bodies pass through trigger volumes.
#include "TestEngine.h"

#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TriangleMesh.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace kt {
namespace {

constexpr double kFrame = 0.02; // one fixed step per frame

MeshCollider* MakePlane(const std::string& name, float y, float half = 10.0f) {
    auto* mesh = GameObject::Create(name)->AddComponent<MeshCollider>();
    mesh->SetMesh({{-half, y, -half}, {-half, y, half}, {half, y, half}, {half, y, -half}},
                  {0, 1, 2, 0, 2, 3});
    return mesh;
}

GameObject* MakeObject(const std::string& name, glm::vec3 position, int layer = 0) {
    GameObject* object = GameObject::Create(name);
    object->transform().SetPosition(position);
    object->SetLayer(layer);
    return object;
}

BoxCollider* AddBox(GameObject* object, glm::vec3 size, bool trigger = false) {
    auto* box = object->AddComponent<BoxCollider>();
    box->size = size;
    box->isTrigger = trigger;
    box->OnValidate();
    return box;
}

Rigidbody* AddBody(GameObject* object, bool kinematic = false) {
    auto* body = object->AddComponent<Rigidbody>();
    body->isKinematic = kinematic;
    return body;
}

TEST(Rigidbody, FreeFallTakesOneBulletStepPerFixedStep) {
    struct Case {
        const char* name;
        bool useGravity;
        glm::vec3 gravity;
    };
    for (const Case& c :
         {Case{"default gravity", true, {0, -9.81f, 0}}, Case{"no gravity", false, {0, -9.81f, 0}},
          Case{"world gravity set", true, {1, -2, 0}}}) {
        SCOPED_TRACE(c.name);
        Engine engine(test::Options());
        Physics::SetGravity(c.gravity);
        GameObject* ball = MakeObject("Ball", {0, 100, 0});
        ball->AddComponent<SphereCollider>();
        AddBody(ball)->useGravity = c.useGravity;
        const int steps = 50;
        engine.RunFrames(steps, kFrame);
        // Semi-implicit Euler, one step each: v_n = n g dt, x_n = g dt² n (n + 1) / 2.
        const glm::vec3 g = c.useGravity ? c.gravity : glm::vec3(0.0f);
        const float dt = static_cast<float>(kFrame);
        const glm::vec3 expected = glm::vec3(0, 100, 0) + g * (dt * dt * steps * (steps + 1) / 2.0f);
        const glm::vec3 p = ball->transform().position();
        EXPECT_NEAR(p.x, expected.x, 1e-4f);
        EXPECT_NEAR(p.y, expected.y, 1e-4f);
        const glm::vec3 v = ball->GetComponent<Rigidbody>()->velocity();
        EXPECT_NEAR(v.x, g.x * dt * steps, 1e-4f);
        EXPECT_NEAR(v.y, g.y * dt * steps, 1e-4f);
    }
}

TEST(Rigidbody, ComesToRestOnAMeshAtTheHeightOfItsScaledShape) {
    struct Case {
        const char* name;
        float scale;
        float restHeight;
    };
    for (const Case& c : {Case{"box 0.5", 1.0f, 0.25f}, Case{"box 1 scaled by 0.5", 0.5f, 0.25f},
                          Case{"sphere 0.3", 1.0f, 0.3f}, Case{"sphere 0.6 scaled by 0.5", 0.5f, 0.3f},
                          Case{"lying capsule 0.2", 1.0f, 0.2f}}) {
        SCOPED_TRACE(c.name);
        Engine engine(test::Options());
        MakePlane("Ground", 0.0f);
        GameObject* thing = MakeObject("Thing", {0.3f, 2.0f, -0.2f});
        thing->transform().SetLocalScale(glm::vec3(c.scale));
        const std::string name = c.name;
        if (name.starts_with("box")) {
            AddBox(thing, glm::vec3(0.5f / c.scale));
        } else if (name.starts_with("sphere")) {
            thing->AddComponent<SphereCollider>()->radius = 0.3f / c.scale;
        } else {
            auto* capsule = thing->AddComponent<CapsuleCollider>();
            capsule->direction = 0;
            capsule->radius = 0.2f;
            capsule->height = 1.0f;
        }
        Rigidbody* body = AddBody(thing);
        engine.RunFrames(200, kFrame);
        EXPECT_NEAR(thing->transform().position().y, c.restHeight, 0.01f);
        EXPECT_LT(glm::length(body->velocity()), 0.05f);
        EXPECT_NEAR(thing->transform().position().x, 0.3f, 0.01f);
    }
}

// Bodies' contacts on a mesh read its table of shared edges (so that they slide over seams); the
// table is made late, but always before the first step with the mesh in the world, scaled or not.
TEST(Rigidbody, AMeshInTheWorldHasItsSharedEdgesByTheFirstStep) {
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        Engine engine(test::Options());
        MeshCollider* ground = MakePlane("Ground", 0.0f);
        ground->transform().SetLocalScale(glm::vec3(scale));
        GameObject* ball = MakeObject("Ball", {0, 1, 0});
        ball->AddComponent<SphereCollider>();
        AddBody(ball);
        engine.Frame(kFrame);
        EXPECT_NE(ground->sharedMesh()->bulletShape()->getTriangleInfoMap(), nullptr);
    }
}

TEST(Rigidbody, LayersThatDoNotMeetPassThrough) {
    // The test data's physics.json lets Ragdoll and Water pass through each other.
    for (const char* groundLayer : {"Default", "Water"}) {
        SCOPED_TRACE(groundLayer);
        Engine engine(test::Options());
        AddBox(MakeObject("Ground", {0, -0.5f, 0}, LayerMask::NameToLayer(groundLayer)), {10, 1, 10});
        GameObject* limb = MakeObject("Limb", {0, 1, 0}, LayerMask::NameToLayer("Ragdoll"));
        AddBox(limb, {0.5f, 0.5f, 0.5f});
        AddBody(limb);
        engine.RunFrames(100, kFrame);
        if (std::string(groundLayer) == "Water")
            EXPECT_LT(limb->transform().position().y, -2.0f);
        else
            EXPECT_NEAR(limb->transform().position().y, 0.25f, 0.01f);
    }
}

TEST(Rigidbody, CodeTeleportsDynamicBodiesAndDrivesKinematicOnes) {
    Engine engine(test::Options());
    GameObject* crate = MakeObject("Crate", {0, 0, 0});
    AddBox(crate, {1, 1, 1});
    Rigidbody* dynamic = AddBody(crate);
    dynamic->useGravity = false;
    dynamic->SetVelocity({1, 0, 0});
    GameObject* platform = MakeObject("Platform", {0, 10, 0});
    AddBox(platform, {1, 1, 1});
    Rigidbody* kinematic = AddBody(platform, true);
    engine.RunFrames(5, kFrame);
    EXPECT_NEAR(crate->transform().position().x, 0.1f, 1e-4f);

    // A teleport keeps the velocity; a kinematic body's move becomes its velocity.
    crate->transform().SetPosition({0, 5, 0});
    platform->transform().SetPosition({0.1f, 10, 0});
    engine.Frame(kFrame);
    EXPECT_NEAR(crate->transform().position().x, 0.02f, 1e-4f);
    EXPECT_NEAR(crate->transform().position().y, 5.0f, 1e-4f);
    EXPECT_NEAR(dynamic->velocity().x, 1.0f, 1e-4f);
    EXPECT_NEAR(kinematic->velocity().x, 5.0f, 1e-3f);
    EXPECT_NEAR(platform->transform().position().x, 0.1f, 1e-6f);

    // Out of the world and back, with its velocity.
    crate->SetActive(false);
    engine.Frame(kFrame);
    crate->SetActive(true);
    engine.Frame(kFrame);
    EXPECT_NEAR(dynamic->velocity().x, 1.0f, 1e-4f);
    EXPECT_NEAR(crate->transform().position().x, 0.04f, 1e-4f);
}

TEST(Rigidbody, ANestedBodyStaysWhereTheSimulationHasItWhileItsParentMoves) {
    Engine engine(test::Options());
    GameObject* parent = MakeObject("Falling", {0, 10, 0});
    AddBox(parent, {1, 1, 1});
    AddBody(parent);
    GameObject* child = MakeObject("Floating", {3, 10, 0});
    child->transform().SetParent(&parent->transform());
    AddBox(child, {1, 1, 1});
    AddBody(child)->useGravity = false;
    engine.RunFrames(20, kFrame);
    EXPECT_LT(parent->transform().position().y, 9.5f);
    EXPECT_NEAR(child->transform().position().y, 10.0f, 1e-4f);
    EXPECT_NEAR(child->transform().position().x, 3.0f, 1e-4f);
}

// Two bones, the lower hanging from the upper's bottom end by a joint, thrown sideways onto the
// ground; without the joint they come apart. Ragdoll bones are often nested in the hierarchy, the
// lower a child of the upper: the simulation still moves each where it belongs.
TEST(PhysicsJoints, ConeTwistChainStaysTogether) {
    struct Case {
        const char* name;
        bool joined;
        bool nested;
    };
    for (const Case& c :
         {Case{"joined", true, false}, Case{"joined and nested", true, true}, Case{"loose", false, false}}) {
        SCOPED_TRACE(c.name);
        Engine engine(test::Options());
        MakePlane("Ground", 0.0f, 50.0f);
        auto bone = [](const std::string& name, glm::vec3 at) {
            GameObject* object = MakeObject(name, at, LayerMask::NameToLayer("Ragdoll"));
            auto* capsule = object->AddComponent<CapsuleCollider>();
            capsule->radius = 0.1f;
            capsule->height = 0.6f;
            return AddBody(object);
        };
        Rigidbody* upper = bone("Upper", {0, 2.0f, 0});
        Rigidbody* lower = bone("Lower", {0, 1.4f, 0});
        if (c.nested) lower->transform().SetParent(&upper->transform());
        auto* joint = lower->gameObject().AddComponent<CharacterJoint>();
        joint->connectedBody = upper;
        joint->anchor = {0, 0.3f, 0};
        joint->axis = {0, 1, 0};
        joint->swingAxis = {1, 0, 0};
        joint->SetEnabled(c.joined);
        lower->SetVelocity({3, 0, 1});
        upper->SetAngularVelocity({0, 0, 200});
        const glm::vec3 onUpper = upper->transform().InverseTransformPoint({0, 1.7f, 0});
        engine.RunFrames(150, kFrame);
        EXPECT_EQ(joint->isConnected(), c.joined);
        const float gap = glm::length(lower->transform().TransformPoint(joint->anchor) -
                                      upper->transform().TransformPoint(onUpper));
        if (c.joined)
            EXPECT_LT(gap, 0.02f);
        else
            EXPECT_GT(gap, 0.1f);
        for (Rigidbody* body : {upper, lower}) {
            EXPECT_GT(body->transform().position().y, 0.05f);
            EXPECT_LT(body->transform().position().y, 0.5f);
            // Each lies on the ground as a capsule does: level, its axis horizontal.
            EXPECT_LT(std::fabs(body->transform().up().y), 0.1f);
        }
    }
}

// A bar held to the world at its centre, spun about the joint's axis: it turns as far as the limit
// on that side, and never beyond either limit.
TEST(PhysicsJoints, TwistAndHingeLimitsStopTheTurnOnEachSide) {
    struct Case {
        bool hinge;
        float spin; // degrees/s about x
        float low, high;
    };
    for (const Case& c : {Case{false, 300, -20, 70}, Case{false, -300, -20, 70}, Case{true, 300, -30, 60},
                          Case{true, -300, -30, 60}}) {
        SCOPED_TRACE(testing::Message() << (c.hinge ? "hinge" : "twist") << " spinning " << c.spin);
        Engine engine(test::Options());
        GameObject* bar = MakeObject("Bar", {0, 3, 0});
        AddBox(bar, {1.0f, 0.2f, 0.4f});
        Rigidbody* body = AddBody(bar);
        body->useGravity = false;
        body->angularDrag = 0.0f;
        if (c.hinge) {
            auto* hinge = bar->AddComponent<HingeJoint>();
            hinge->axis = {1, 0, 0};
            hinge->useLimits = true;
            hinge->minLimit = c.low;
            hinge->maxLimit = c.high;
        } else {
            auto* twist = bar->AddComponent<CharacterJoint>();
            twist->axis = {1, 0, 0};
            twist->swingAxis = {0, 1, 0};
            twist->lowTwistLimit = c.low;
            twist->highTwistLimit = c.high;
        }
        engine.Frame(kFrame);
        body->SetAngularVelocity({c.spin, 0, 0});
        float least = 0.0f;
        float most = 0.0f;
        for (int i = 0; i < 100; ++i) {
            engine.Frame(kFrame);
            const glm::vec3 up = bar->transform().up();
            const float angle = std::atan2(up.z, up.y) * kRad2Deg;
            least = std::min(least, angle);
            most = std::max(most, angle);
        }
        // Bullet's limits act from the step after one that crosses them: allow one step of travel.
        const float slack = std::fabs(c.spin) * static_cast<float>(kFrame) + 1.0f;
        EXPECT_NEAR(c.spin > 0 ? most : least, c.spin > 0 ? c.high : c.low, slack);
        EXPECT_GT(least, c.low - slack);
        EXPECT_LT(most, c.high + slack);
        EXPECT_NEAR(glm::length(bar->transform().position() - glm::vec3(0, 3, 0)), 0.0f, 0.01f);
    }
}

// ---- Trigger notices ----------------------------------------------------------------------------------

std::vector<std::string>& Notices() {
    static std::vector<std::string> notices;
    return notices;
}

// Writes "Object enter Other" for every notice its object hears.
class TriggerLog : public Component {
public:
    void OnTriggerEnter(Collider& other) override { Write("enter", other); }
    void OnTriggerExit(Collider& other) override { Write("exit", other); }

private:
    void Write(const char* what, Collider& other) {
        Notices().push_back(gameObject().name() + " " + what + " " + other.gameObject().name());
    }
};

// Moves its object by `step` every fixed step.
class Mover : public Component {
public:
    glm::vec3 step{0.1f, 0, 0};
    void FixedUpdate() override { transform().Translate(step); }
};

using Lines = std::vector<std::string>;

class Triggers : public ::testing::Test {
protected:
    void SetUp() override { Notices().clear(); }

    // A zone at the origin; a kinematic rider with a board on a child object, coming from -x.
    void MakeZoneAndRider(int zoneLayer = 0, int boardLayer = 0) {
        zone = MakeObject("Zone", {0, 0, 0}, zoneLayer);
        AddBox(zone, {1, 2, 2}, true);
        zone->AddComponent<TriggerLog>();
        rider = MakeObject("Rider", {-3, 0, 0});
        AddBody(rider, true);
        rider->AddComponent<TriggerLog>();
        board = MakeObject("Board", {-3, 0, 0}, boardLayer);
        board->transform().SetParent(&rider->transform());
        AddBox(board, {0.4f, 0.2f, 0.8f});
        board->AddComponent<TriggerLog>();
    }

    Engine engine{test::Options()};
    GameObject* zone = nullptr;
    GameObject* rider = nullptr;
    GameObject* board = nullptr;
};

TEST_F(Triggers, APassThroughGivesOneEnterAndOneExitToEveryObjectInvolved) {
    MakeZoneAndRider();
    rider->AddComponent<Mover>();
    // Neither a static collider in the zone nor a trigger on the rider's own body is a pair.
    AddBox(MakeObject("Rail", {0, -0.5f, 0}), {3, 0.2f, 0.2f});
    GameObject* sensor = MakeObject("Sensor", {-3, 0, 0});
    sensor->transform().SetParent(&rider->transform());
    AddBox(sensor, {0.2f, 0.2f, 0.2f}, true);
    sensor->AddComponent<TriggerLog>();

    float enteredAt = 0.0f;
    float exitedAt = 0.0f;
    for (int i = 0; i < 60; ++i) {
        const size_t before = Notices().size();
        engine.Frame(kFrame);
        for (size_t n = before; n < Notices().size(); ++n) {
            if (Notices()[n] == "Zone enter Board") enteredAt = rider->transform().position().x;
            if (Notices()[n] == "Zone exit Board") exitedAt = rider->transform().position().x;
        }
    }
    // The sensor (0.2 long) enters after the board and leaves before it.
    EXPECT_EQ(Notices(),
              (Lines{"Zone enter Board", "Board enter Zone", "Rider enter Zone", "Zone enter Sensor",
                     "Sensor enter Zone", "Rider enter Zone", "Zone exit Sensor", "Sensor exit Zone",
                     "Rider exit Zone", "Zone exit Board", "Board exit Zone", "Rider exit Zone"}));
    // The board (0.4 long) touches the zone (1 long) while its centre is within 0.7 of the zone's.
    EXPECT_NEAR(enteredAt, -0.7f, 0.1f);
    EXPECT_NEAR(exitedAt, 0.8f, 0.1f);
}

// Recorded when the notice arrives: the ball's height and speed.
class ArrivalLog : public Component {
public:
    float height = 0.0f;
    float speed = 0.0f;
    int enters = 0;
    void OnTriggerEnter(Collider&) override {
        ++enters;
        height = transform().position().y;
        speed = -gameObject().GetComponent<Rigidbody>()->velocity().y;
    }
};

TEST_F(Triggers, ADynamicBodyIsNoticedAtTheStepItArrives) {
    AddBox(MakeObject("Pool", {0, 0, 0}), {4, 1, 4}, true); // top at 0.5
    GameObject* ball = MakeObject("Ball", {0, 3, 0});
    ball->AddComponent<SphereCollider>()->radius = 0.25f;
    AddBody(ball);
    auto* log = ball->AddComponent<ArrivalLog>();
    engine.RunFrames(60, kFrame);
    ASSERT_EQ(log->enters, 1);
    // Touching now, and not one step of travel before.
    const float gap = log->height - 0.25f - 0.5f;
    EXPECT_LE(gap, 0.0f);
    EXPECT_GT(gap, -log->speed * static_cast<float>(kFrame));
}

TEST_F(Triggers, LayerPairsOutsideTheMatrixGetNoNotices) {
    struct Case {
        const char* zoneLayer;
        const char* boardLayer;
        bool noticed;
    };
    // The test data's physics.json keeps Ragdoll out of Trigger volumes.
    for (const Case& c : {Case{"Trigger", "Ragdoll", false}, Case{"Ragdoll", "Trigger", false},
                          Case{"Default", "Ragdoll", true}, Case{"Trigger", "Rider", true}}) {
        SCOPED_TRACE(testing::Message() << c.zoneLayer << " and " << c.boardLayer);
        Engine fresh(test::Options());
        Notices().clear();
        MakeZoneAndRider(LayerMask::NameToLayer(c.zoneLayer), LayerMask::NameToLayer(c.boardLayer));
        rider->AddComponent<Mover>();
        fresh.RunFrames(60, kFrame);
        EXPECT_EQ(Notices().size(), c.noticed ? 6u : 0u);
    }
}

TEST_F(Triggers, ExitsComeBeforeEntersAndEachListInPairOrder) {
    GameObject* a = MakeObject("A", {0, 0, 0});
    AddBox(a, {1, 1, 1}, true);
    GameObject* b = MakeObject("B", {5, 0, 0});
    AddBox(b, {1, 1, 1}, true);
    // X is made before Y but enters the world after it.
    GameObject* x = MakeObject("X", {0, 0, 0});
    x->SetActive(false);
    AddBox(x, {0.2f, 0.2f, 0.2f});
    AddBody(x, true);
    GameObject* y = MakeObject("Y", {0, 0, 0});
    AddBox(y, {0.2f, 0.2f, 0.2f});
    AddBody(y, true);
    x->SetActive(true);
    for (GameObject* o : {a, b, x, y})
        o->AddComponent<TriggerLog>();
    engine.Frame(kFrame);
    EXPECT_EQ(Notices(), (Lines{"A enter X", "X enter A", "A enter Y", "Y enter A"}));
    Notices().clear();
    x->transform().SetPosition({5, 0, 0});
    y->transform().SetPosition({5, 0, 0});
    engine.Frame(kFrame);
    EXPECT_EQ(Notices(), (Lines{"A exit X", "X exit A", "A exit Y", "Y exit A", "B enter X", "X enter B",
                                "B enter Y", "Y enter B"}));
}

TEST_F(Triggers, LeavingTheWorldWhileInsideEndsThePairAtTheNextStep) {
    struct Case {
        const char* name;
        Lines expected;
    };
    const Case cases[] = {
        // The zone's object is inactive, so only the rider's side hears it; back in, it begins again.
        {"zone deactivated",
         {"Board exit Zone", "Rider exit Zone", "Zone enter Board", "Board enter Zone", "Rider enter Zone"}},
        // The board's object stays active: its components hear the exit too.
        {"board collider disabled",
         {"Zone exit Board", "Board exit Zone", "Rider exit Zone", "Zone enter Board", "Board enter Zone",
          "Rider enter Zone"}},
        // Nothing is left to name: the pair is dropped without a notice.
        {"rider destroyed", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine fresh(test::Options());
        MakeZoneAndRider();
        rider->transform().SetPosition({0, 0, 0});
        fresh.Frame(kFrame);
        Notices().clear();
        const std::string name = c.name;
        if (name == "zone deactivated")
            zone->SetActive(false);
        else if (name == "board collider disabled")
            board->GetComponent<BoxCollider>()->SetEnabled(false);
        else
            Destroy(rider);
        fresh.RunFrames(2, kFrame);
        if (name == "zone deactivated")
            zone->SetActive(true);
        else if (name == "board collider disabled")
            board->GetComponent<BoxCollider>()->SetEnabled(true);
        fresh.RunFrames(2, kFrame);
        EXPECT_EQ(Notices(), c.expected);
    }
}

} // namespace
} // namespace kt
