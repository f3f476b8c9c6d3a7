// The camera's small companions: DelayedFollow gliding after its target, LookAt turning away from the
// look target that MakeLookTarget sets, and LookAtMainCam facing the main camera with a random roll.
#include "game/presentation/camera/LookAt.h"
#include "game/presentation/camera/LookAtMainCam.h"
#include "game/presentation/camera/MakeLookTarget.h"
#include "game/ui/DelayedFollow.h"

#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/render/Camera.h"

#include "TestEngine.h"
#include "TestMath.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kt {
namespace {

using test::ExpectNear;

GameObject* At(const char* name, glm::vec3 position) {
    GameObject* object = GameObject::Create(name);
    object->transform().SetPosition(position);
    return object;
}

// ---- DelayedFollow ------------------------------------------------------------------------------------

// At 5 m/s and 0.1 s frames the element closes 0.5 m a frame, lands on the target exactly, and then
// follows it when it moves.
TEST(DelayedFollow, GlidesToItsTargetAtItsSpeedAndLandsOnIt) {
    Engine engine(test::Options());
    GameObject* target = At("Target", {2, 0, 0});
    auto* follow = At("Indicator", {0, 0, 0})->AddComponent<DelayedFollow>();
    follow->SetTarget(&target->transform());
    for (float expected : {0.5f, 1.0f, 1.5f, 2.0f, 2.0f}) {
        engine.Frame(0.1);
        ExpectNear(follow->transform().position(), {expected, 0, 0});
    }
    EXPECT_EQ(follow->transform().position(), target->transform().position());

    target->transform().SetPosition({2, 0, 0.25f}); // within one frame's step
    engine.Frame(0.1);
    EXPECT_EQ(follow->transform().position(), target->transform().position());
}

// Closer than 0.00001 it counts as there and is not moved; SetTargetImmediate jumps and keeps
// following; bad data, a lost target or none at all leave it where it is, and an endless speed jumps.
TEST(DelayedFollow, LeavesItsPositionAloneWhenThereIsNothingToDo) {
    Engine engine(test::Options());
    GameObject* target = At("Target", {1, 1, 1});
    auto* follow = At("Indicator", {1.000004f, 1, 1})->AddComponent<DelayedFollow>();
    follow->SetTarget(&target->transform());
    engine.Frame(0.1);
    EXPECT_EQ(follow->transform().position(), glm::vec3(1.000004f, 1, 1));

    GameObject* other = At("Other", {-3, 0, 0});
    follow->SetTargetImmediate(&other->transform());
    EXPECT_EQ(follow->transform().position(), glm::vec3(-3, 0, 0));
    other->transform().SetPosition({-3, 0, 1});
    engine.Frame(0.1);
    ExpectNear(follow->transform().position(), {-3, 0, 0.5f});

    struct Case {
        const char* what;
        float speed;
        glm::vec3 targetAt;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const Case& c :
         {Case{"NaN speed", nan, {0, 0, 0}}, Case{"negative speed", -5, {0, 0, 0}},
          Case{"target at NaN", 5, {nan, 0, 0}}, Case{"target at infinity", 5, {inf, 0, 0}}}) {
        SCOPED_TRACE(c.what);
        follow->speed = c.speed;
        other->transform().SetPosition(c.targetAt);
        const glm::vec3 before = follow->transform().position();
        engine.Frame(0.1);
        EXPECT_EQ(follow->transform().position(), before);
    }
    follow->speed = inf;
    other->transform().SetPosition({7, 0, 0});
    engine.Frame(0.1);
    EXPECT_EQ(follow->transform().position(), glm::vec3(7, 0, 0));

    follow->speed = 5;
    other->transform().SetPosition({0, 0, 0});
    Destroy(other);
    engine.Frame(0.1); // the target goes at the end of this frame
    const glm::vec3 before = follow->transform().position();
    engine.Frame(0.1);
    EXPECT_EQ(follow->transform().position(), before);
    follow->SetTarget(nullptr);
    engine.Frame(0.1);
    EXPECT_EQ(follow->transform().position(), before);
}

// ---- LookAt and MakeLookTarget ------------------------------------------------------------------------

// Every LookAt turns its back to the MakeLookTarget enabled last; one standing on the target, or a
// target that is gone, leaves the rotation as it is.
TEST(LookAt, TurnsAwayFromTheLatestLookTarget) {
    Engine engine(test::Options());
    auto* sign = At("Sign", {3, 0, 4})->AddComponent<LookAt>();
    GameObject* first = At("First", {0, 0, 0});
    first->AddComponent<MakeLookTarget>();
    engine.Frame(0.02);
    ExpectNear(sign->transform().forward(), {0.6f, 0, 0.8f});
    ExpectNear(sign->transform().up(), {0, 1, 0});

    GameObject* second = At("Second", {3, 5, 4}); // straight above the sign
    second->AddComponent<MakeLookTarget>();
    engine.Frame(0.02);
    ExpectNear(sign->transform().forward(), {0, -1, 0});

    first->SetActive(false);
    first->SetActive(true); // enabled again: the target once more
    engine.Frame(0.02);
    ExpectNear(sign->transform().forward(), {0.6f, 0, 0.8f});

    const glm::quat kept = sign->transform().rotation();
    first->transform().SetPosition({3, 0, 4.000001f}); // on the sign
    engine.Frame(0.02);
    EXPECT_EQ(sign->transform().rotation(), kept);

    Destroy(first);
    engine.Frame(0.02);
    engine.Frame(0.02);
    EXPECT_EQ(LookAt::hotTarget.Get(), nullptr);
    EXPECT_EQ(sign->transform().rotation(), kept);
}

// ---- LookAtMainCam -----------------------------------------------------------------------------------

GameObject* MainCamera(glm::vec3 position) {
    GameObject* object = At("Main Camera", position);
    object->SetTag("MainCamera");
    object->AddComponent<Camera>();
    return object;
}

// The roll about the object's own forward, relative to facing along that forward with world up.
float Roll(const Transform& t) {
    const glm::vec3 upright = LookRotation(t.forward(), kUp) * kUp;
    return SignedAngle(upright, t.up(), t.forward());
}

// Faces the camera (or shows it its back), rolled by a random angle within the range; each object
// draws its own roll.
TEST(LookAtMainCam, FacesTheMainCameraWithARandomRollInRange) {
    struct Case {
        bool invert;
        glm::vec3 forward;
    };
    for (const Case& c : {Case{false, {0, 0.6f, 0.8f}}, Case{true, {0, -0.6f, -0.8f}}}) {
        SCOPED_TRACE(c.invert ? "inverted" : "facing");
        Engine engine(test::Options());
        MainCamera({0, 6, 8});
        std::vector<LookAtMainCam*> signs;
        for (int i = 0; i < 8; ++i) {
            auto* sign = At("Sign", {0, 0, 0})->AddComponent<LookAtMainCam>();
            sign->invert = c.invert;
            sign->randomCamAxisRotation = 30;
            signs.push_back(sign);
        }
        engine.Frame(0.02);
        float smallest = 180, largest = -180;
        for (LookAtMainCam* sign : signs) {
            ExpectNear(sign->transform().forward(), c.forward);
            const float roll = Roll(sign->transform());
            EXPECT_LE(std::abs(roll), 30.0f + 1e-3f);
            smallest = std::min(smallest, roll);
            largest = std::max(largest, roll);
        }
        EXPECT_GT(largest - smallest, 5.0f); // not the same roll for all
    }
}

// With `update` set it faces the camera again every frame (losing its roll); without it, it keeps its
// first turn. Without a main camera it does not turn at all.
TEST(LookAtMainCam, UpdateFollowsTheCameraAndDropsTheRoll) {
    Engine engine(test::Options());
    GameObject* camera = MainCamera({0, 0, 5});
    auto* following = At("Following", {0, 0, 0})->AddComponent<LookAtMainCam>();
    following->update = true;
    following->randomCamAxisRotation = 45;
    auto* once = At("Once", {0, 0, 0})->AddComponent<LookAtMainCam>();
    engine.Frame(0.02);
    ExpectNear(once->transform().forward(), {0, 0, 1});

    camera->transform().SetPosition({5, 0, 0});
    engine.Frame(0.02);
    ExpectNear(following->transform().forward(), {1, 0, 0});
    EXPECT_NEAR(Roll(following->transform()), 0.0f, 1e-3f);
    ExpectNear(once->transform().forward(), {0, 0, 1});

    {
        Engine without(test::Options());
        auto* lonely = At("Lonely", {0, 0, 0})->AddComponent<LookAtMainCam>();
        lonely->update = true;
        lonely->transform().SetRotation(Euler(0, 90, 0));
        without.Frame(0.02);
        EXPECT_EQ(lonely->cam.Get(), nullptr);
        ExpectNear(lonely->transform().forward(), {1, 0, 0});
    }
}

} // namespace
} // namespace kt
