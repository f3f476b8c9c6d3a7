#include "CrashTestWorld.h"

#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "game/presentation/crash/AlignmentTrigger.h"
#include "game/presentation/crash/Lifetime.h"
#include "game/presentation/crash/ResetRotation.h"
#include "game/presentation/crash/ResetTrigger.h"
#include "game/presentation/crash/TransferTrigger.h"

#include <cmath>

namespace kt::crashtest {
namespace {

class CrashVolumes : public CrashWorld {
protected:
    // A rider with its ragdoll and its capsule, standing (PreDrop, so it never moves by itself) at
    // `position` with `velocity`.
    PMC* FullRider(glm::vec3 position, glm::vec3 velocity = {}) {
        PMC* rider = Spawn(position);
        AddRagdoll(*rider);
        AddSensor(*rider);
        Step();
        rider->velocity = velocity;
        return rider;
    }
    // A kinematic ball with no rider above it.
    static GameObject* Ball(glm::vec3 position) {
        GameObject* ball = Object("Ball", "Default");
        ball->transform().SetPosition(position);
        ball->AddComponent<Rigidbody>()->isKinematic = true;
        ball->AddComponent<SphereCollider>()->radius = 0.3f;
        return ball;
    }
    static GrindSpline* Coping(float x) {
        return Rail({x, 2, -1}, {x, 2, 1}, GrindSpline::SplineType::Coping);
    }
};

// A rider that comes into a reset volume travelling towards -z respawns, once, although its ragdoll
// bones are inside the volume too; one crossing towards +z, or not moving along z, passes through.
TEST_F(CrashVolumes, ResetVolumeRespawnsARiderHeadingBackOnce) {
    for (const float vz : {-4.0f, 4.0f, 0.0f}) {
        SCOPED_TRACE(testing::Message() << "velocity z " << vz);
        NewCrashWorld();
        PMC* rider = FullRider({0, 0, 0}, {0, 0, vz});
        auto* reset = Volume<ResetTrigger>("Reset", {0, 1, -6}, {8, 4, 2});
        reset->reloader = Ref<Reloader>(MakeReloader(&rider->gameObject()));
        Step();
        announced = 0;
        rider->transform().SetPosition({0, 0, -6});
        Steps(3);
        const std::vector<Collider*> bones =
            Physics::OverlapBox({0, 1, -6}, {4, 2, 1}, {1, 0, 0, 0}, LayerMask::GetMask({"Ragdoll"}));
        EXPECT_EQ(announced, vz < 0 ? 1 : 0);
        if (vz >= 0) {
            EXPECT_EQ(bones.size(), 6u); // they are inside, and set nothing off
        }
        Steps(10);
        EXPECT_EQ(announced, vz < 0 ? 1 : 0);
    }
}

// The rotation volume sets AutoRotate and stays; the alignment volume sets autoAlign and switches
// itself off until the next rider is announced. Neither hears a body without a rider, and neither
// subscribes again when it is switched back on.
TEST_F(CrashVolumes, RotationAndAlignmentVolumesSetTheRidersFields) {
    enum class Kind { Rotation, Alignment };
    for (const Kind kind : {Kind::Rotation, Kind::Alignment}) {
        SCOPED_TRACE(kind == Kind::Rotation ? "ResetRotation" : "AlignmentTrigger");
        NewCrashWorld();
        PMC* rider = FullRider({0, 0, 0});
        rider->AutoRotate = false;
        rider->autoAlign = false;
        bool& field = kind == Kind::Rotation ? rider->AutoRotate : rider->autoAlign;
        const size_t listeners = PMC::OnNewController().ListenerCount();
        GameObject* volume = kind == Kind::Rotation
                                 ? &Volume<ResetRotation>("Volume", {0, 1, 5}, {4, 4, 2})->gameObject()
                                 : &Volume<AlignmentTrigger>("Volume", {0, 1, 5}, {4, 4, 2})->gameObject();
        for (int i = 0; i < 3; ++i) {
            volume->SetActive(false);
            volume->SetActive(true);
        }
        EXPECT_EQ(PMC::OnNewController().ListenerCount(), listeners + 1);

        Ball({0, 1, 5});
        Steps(2);
        EXPECT_FALSE(field);
        EXPECT_TRUE(volume->activeSelf());

        rider->transform().SetPosition({0, 0, 5});
        Steps(2);
        EXPECT_TRUE(field);
        EXPECT_EQ(volume->activeSelf(), kind == Kind::Rotation);

        Spawn({0, 0, -10});
        EXPECT_TRUE(volume->activeSelf());
    }
}

// Two transfer volumes that name each other: a rider inside one, not falling, with "Transfer" held,
// gets that volume's coping, and both volumes then wait out the cooldown. In the partner's volume the
// rider gets nothing until the cooldown, counted from the transfer, has passed.
TEST_F(CrashVolumes, TransferCooldownIsSharedByPartners) {
    NewCrashWorld();
    PMC* rider = FullRider({0, 0, -10}, {0, -1, 0});
    GrindSpline* copingA = Coping(-5);
    GrindSpline* copingB = Coping(5);
    auto* a = Volume<TransferTrigger>("A", {-3, 1, 0}, {3, 4, 3});
    auto* b = Volume<TransferTrigger>("B", {3, 1, 0}, {3, 4, 3});
    a->splineToTransferTo = Ref<GrindSpline>(copingA);
    b->splineToTransferTo = Ref<GrindSpline>(copingB);
    a->triggerToCD = Ref<TransferTrigger>(b);
    b->triggerToCD = Ref<TransferTrigger>(a);
    const FrameInput hold{.held = {"Transfer"}};

    rider->transform().SetPosition({-3, 0, 0});
    Steps(3, hold);
    EXPECT_EQ(a->currentController.Get(), rider);
    EXPECT_FALSE(rider->currentCoping.IsAlive()); // falling: no transfer
    rider->velocity = {0, 0, 0};
    Step(hold);
    EXPECT_EQ(rider->currentCoping.Get(), copingA);
    EXPECT_TRUE(a->onCD);
    EXPECT_TRUE(b->onCD);

    rider->transform().SetPosition({3, 0, 0});
    int frames = 1; // the transfer's frame
    while (rider->currentCoping.Get() != copingB && frames < 100) {
        Step(hold);
        ++frames;
    }
    EXPECT_EQ(a->currentController.Get(), nullptr); // it left A
    EXPECT_EQ(b->currentController.Get(), rider);
    EXPECT_NEAR(frames * kDt, b->transferCooldown, 2 * kDt);
    EXPECT_TRUE(a->onCD);
}

// Lifetime removes its object the given time after its first frame; no time, a negative one or one
// that is not a number removes it at the end of that frame.
TEST_F(CrashVolumes, LifetimeDestroysItsObjectAfterItsTime) {
    struct Case {
        float lifetime;
        int framesAlive; // frames after which it still lives (from its first)
    };
    for (const Case& c : {Case{0.5f, 24}, Case{0.0f, 0}, Case{-1.0f, 0}, Case{NAN, 0}}) {
        SCOPED_TRACE(c.lifetime);
        NewCrashWorld();
        GameObject* effect = GameObject::Create("Effect");
        effect->AddComponent<Lifetime>()->lifetime = c.lifetime;
        const Ref<GameObject> ref(effect);
        Steps(c.framesAlive);
        EXPECT_TRUE(ref.IsAlive());
        Steps(2);
        EXPECT_FALSE(ref.IsAlive());
    }
}

} // namespace
} // namespace kt::crashtest
