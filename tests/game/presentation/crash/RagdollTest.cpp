#include "CrashTestWorld.h"

#include "TestEngine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/Layers.h"
#include "engine/services/Log.h"
#include "engine/services/Random.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace kt::crashtest {
namespace {

class CrashRagdoll : public CrashWorld {};

std::vector<Rigidbody*> Alive(const std::vector<Ref<Rigidbody>>& refs) {
    std::vector<Rigidbody*> out;
    for (const auto& r : refs)
        if (Rigidbody* b = r.Get()) out.push_back(b);
    return out;
}

glm::vec3 Momentum(const std::vector<Rigidbody*>& bodies) {
    glm::vec3 p(0.0f);
    for (const Rigidbody* b : bodies)
        p += b->mass * b->velocity();
    return p;
}

// Riding, the bones are kinematic and follow the rider wherever it goes; on a crash each body turns
// dynamic and continuous and takes the rider's velocity times its own draw r (in list order), which
// the simulation then carries on with: the joints only move momentum between the bodies, so the
// step after the release adds gravity and nothing else. A zero velocity leaves them falling from rest.
TEST_F(CrashRagdoll, FollowsTheRiderUntilTheCrashReleasesItWithShareOfTheVelocity) {
    for (const glm::vec3 velocity : {glm::vec3(2.0f, -1.0f, 6.0f), glm::vec3(0.0f)}) {
        SCOPED_TRACE(testing::Message()
                     << "velocity " << velocity.x << " " << velocity.y << " " << velocity.z);
        NewCrashWorld();
        PMC* rider = Spawn({0, 5, 0});
        Ragdoll* ragdoll = AddRagdoll(*rider);
        const std::vector<Rigidbody*> bodies = Alive(ragdoll->bodies());
        ASSERT_EQ(bodies.size(), 6u);
        EXPECT_EQ(handler->rbs.size(), 6u);
        Steps(2);
        rider->transform().SetPosition({3, 5, 2});
        Steps(3);
        for (Rigidbody* body : bodies) {
            EXPECT_TRUE(body->isKinematic);
            EXPECT_EQ(body->collisionDetectionMode, CollisionDetectionMode::Discrete);
            EXPECT_EQ(body->gameObject().layer(), LayerMask::NameToLayer("Ragdoll"));
            if (Joint* joint = body->gameObject().GetComponent<Joint>()) {
                EXPECT_TRUE(joint->isConnected());
            }
        }
        ExpectNear(bodies[0]->transform().position(), glm::vec3(3, 6, 2), 1e-4f);

        constexpr uint64_t kSeed = 77;
        Random::InitState(kSeed);
        handler->Crash(velocity);
        Random::InitState(kSeed);
        glm::vec3 released(0.0f);
        float mass = 0.0f;
        std::vector<float> shares;
        for (Rigidbody* body : bodies) {
            const float r = Random::Value();
            shares.push_back(r);
            EXPECT_FALSE(body->isKinematic);
            EXPECT_EQ(body->collisionDetectionMode, CollisionDetectionMode::Continuous);
            ExpectNear(body->velocity(), velocity * r, 1e-6f);
            released += body->mass * velocity * r;
            mass += body->mass;
        }
        EXPECT_NE(shares[0], shares[1]); // a fresh draw per body

        const glm::vec3 start = bodies[0]->transform().position();
        Step();
        ExpectNear(Momentum(bodies), released + mass * glm::vec3(0, -9.81f, 0) * kDt, 0.05f * mass);
        Steps(10);
        EXPECT_LT(bodies[0]->transform().position().y, start.y); // falling, not held up by anything
        for (Rigidbody* body : bodies)
            EXPECT_TRUE(ridertest::Finite(body->transform().position()));
    }
}

// The bones outside the ragdoll go back to the rest pose captured when the fields were set (setting
// them again replaces the capture), whatever the animation had done to them.
TEST_F(CrashRagdoll, CrashPutsTheOtherBonesBackIntoTheirRestPose) {
    NewCrashWorld();
    PMC* rider = Spawn({0, 5, 0});
    AddRagdoll(*rider);
    const glm::quat rest = glm::angleAxis(0.3f, glm::vec3(0, 0, 1));
    hand->transform().SetLocalRotation(rest);
    handler->OnValidate();
    handler->OnValidate();
    ASSERT_EQ(handler->initialRotations.size(), 1u);
    Step();
    hand->transform().SetLocalRotation(glm::angleAxis(1.2f, glm::vec3(1, 0, 0)));
    handler->Crash({0, 0, 4});
    EXPECT_GT(std::fabs(glm::dot(hand->transform().localRotation(), rest)), 1.0f - 1e-6f);
}

// Bad data and lost bodies: a missing bone, a bone listed twice and a parent that is no bone are
// logged and skipped while the rest is built; a body destroyed since is skipped on the crash, and a
// velocity that is not a number releases the bodies from rest instead of poisoning the simulation.
TEST_F(CrashRagdoll, BadBonesAndLostBodiesAreSkipped) {
    NewCrashWorld();
    PMC* rider = Spawn({0, 5, 0});
    GameObject* model = Child(rider->gameObject(), "Model", {0, 0, 0});
    GameObject* hips = Child(*model, "Hips", {0, 1, 0});
    Child(*hips, "Spine", {0, 0.2f, 0});
    Child(*hips, "Tail", {0, -0.2f, 0});
    auto* crash = rider->gameObject().AddComponent<CrashHandler>();
    auto* ragdoll = rider->gameObject().AddComponent<Ragdoll>();
    ragdoll->bones = {Capsule("Model/Hips", "", 0.1f, 0.3f), Capsule("Model/Nope", "Model/Hips", 0.1f, 0.3f),
                      Capsule("Model/Hips", "", 0.1f, 0.3f),
                      Capsule("Model/Hips/Spine", "Model/Ghost", 0.1f, 0.3f),
                      Capsule("Model/Hips/Tail", "Model/Hips", 0.05f, 0.2f)};
    ScopedLogCapture log;
    ragdoll->Build();
    EXPECT_EQ(log.entries().size(), 3u);
    ASSERT_EQ(ragdoll->bodies().size(), 3u);
    EXPECT_EQ(hips->FindChild("Spine")->GetComponent<Joint>(), nullptr);
    EXPECT_NE(hips->FindChild("Tail")->GetComponent<Joint>(), nullptr);
    ragdoll->Build(); // a second build adds nothing
    EXPECT_EQ(ragdoll->bodies().size(), 3u);
    EXPECT_EQ(crash->rbs.size(), 3u);

    Step();
    Destroy(&hips->FindChild("Spine")->transform().gameObject());
    Step();
    crash->Crash({NAN, 1, 0});
    const std::vector<Rigidbody*> left = Alive(crash->rbs);
    ASSERT_EQ(left.size(), 2u);
    for (Rigidbody* body : left) {
        EXPECT_FALSE(body->isKinematic);
        ExpectNear(body->velocity(), glm::vec3(0.0f), 1e-6f);
    }
    Steps(5);
    for (Rigidbody* body : left)
        EXPECT_TRUE(ridertest::Finite(body->transform().position()));
}

// The rider's ragdoll as its template describes it (a copy in the test data with the rider model's
// bones): twelve bodies on eleven joints, dropped on the ground with a push. It lands and comes to
// rest in one piece: on the ground, each bone still at its joint, nothing moving any more.
TEST(CrashRagdollData, TheDescribedRagdollLandsInOnePiece) {
    Engine engine(test::Options());
    GameObject* ground = GameObject::Create("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size = {30, 1, 30};
    GameObject* rider = Instantiate(TemplateRef{"crash_ragdoll"}, {0, 0, 0}, {1, 0, 0, 0});
    ASSERT_NE(rider, nullptr);
    auto* ragdoll = rider->GetComponent<Ragdoll>();
    auto* crash = rider->GetComponent<CrashHandler>();
    ASSERT_NE(ragdoll, nullptr);
    ASSERT_NE(crash, nullptr);
    const std::vector<Rigidbody*> bodies = Alive(ragdoll->bodies());
    ASSERT_EQ(bodies.size(), ragdoll->bones.size());
    EXPECT_EQ(crash->rbs.size(), bodies.size());
    engine.Frame(ridertest::kStep);

    // Where each jointed bone sits in its parent body's space, at rest.
    struct Link {
        Rigidbody* child;
        Rigidbody* parent;
        glm::vec3 offset;
    };
    std::vector<Link> links;
    for (Rigidbody* body : bodies) {
        Joint* joint = body->gameObject().GetComponent<Joint>();
        if (!joint) continue;
        EXPECT_TRUE(joint->isConnected()) << body->gameObject().name();
        Rigidbody* parent = joint->connectedBody.Get();
        ASSERT_NE(parent, nullptr);
        links.push_back(
            {body, parent, parent->transform().InverseTransformPoint(body->transform().position())});
    }
    EXPECT_EQ(links.size(), bodies.size() - 1);

    crash->Crash({0, 0, 3});
    for (int i = 0; i < 200; ++i)
        engine.Frame(ridertest::kStep);
    for (Rigidbody* body : bodies) {
        SCOPED_TRACE(body->gameObject().name());
        EXPECT_TRUE(ridertest::Finite(body->transform().position()));
        EXPECT_GT(body->transform().position().y, -0.02f);
        EXPECT_LT(body->transform().position().y, 0.6f);
        EXPECT_LT(glm::length(body->velocity()), 0.3f);
    }
    for (const Link& l : links) {
        SCOPED_TRACE(l.child->gameObject().name());
        const glm::vec3 held = l.parent->transform().TransformPoint(l.offset);
        EXPECT_LT(glm::distance(held, l.child->transform().position()), 0.03f);
    }
    EXPECT_GT(bodies[0]->transform().position().z, 0.2f); // carried forward by the push
}

} // namespace
} // namespace kt::crashtest
