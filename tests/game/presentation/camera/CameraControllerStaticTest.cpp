// The gameplay camera rig with a real rider from the game's template: the landing bounce and its
// amounts, the drop-in and grind-exit bounces, the rise on grinds, the air lift, the crash shake, the
// binding to each new rider (and only once to a re-enabled one), follow mode, and keeping clear of
// walls and decks.
#include "game/presentation/camera/CameraControllerStatic.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/services/SettingsStore.h"
#include "engine/tween/Tweens.h"

#include "game/skater/RiderTestWorld.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <limits>

namespace kt::ridertest {
namespace {

constexpr double kFrame = 0.05; // seven frames make one half of the landing bounce
constexpr int kHalfBounce = 7;  // frames of 0.35 s
constexpr int kFullBounce = 14; // frames of 0.7 s
constexpr float kNear = 1e-4f;  // metres; the tweens' float steps stay far inside it
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

double OutQuad(double t) { return 1.0 - (1.0 - t) * (1.0 - t); }
double OutSine(double t) { return std::sin(t * 3.14159265358979323846 / 2.0); }
double InOutSine(double t) { return -(std::cos(3.14159265358979323846 * t) - 1.0) / 2.0; }

class CameraRig : public RiderWorld {
protected:
    struct Rig {
        CameraControllerStatic* controller = nullptr;
        Transform* rig = nullptr;
        Transform* pivot = nullptr;
        Transform* camera = nullptr;
        glm::vec3 pivotRest{0.0f};  // local
        glm::vec3 cameraRest{0.0f}; // local
        glm::vec3 rigRest{0.0f};    // world
    };

    // A rig at (0, 6, -12) with its pivot 1 m above it and the camera 0.5 m above and 2 m behind the
    // pivot, pitched down 20 degrees and turned 30 about up, so that its forward has all three parts.
    // maxAirHeight is 2; the other fields keep their defaults. Start runs with the next frame.
    Rig MakeRig(float cameraPitch = 20.0f) {
        Rig r;
        GameObject* rig = GameObject::Create("Camera Rig");
        rig->transform().SetPosition({0, 6, -12});
        GameObject* pivot = GameObject::Create("Camera Pivot");
        pivot->transform().SetParent(&rig->transform(), false);
        pivot->transform().SetLocalPosition({0, 1, 0});
        GameObject* camera = GameObject::Create("Main Camera");
        camera->transform().SetParent(&pivot->transform(), false);
        camera->transform().SetLocalPosition({0, 0.5f, -2});
        camera->transform().SetLocalRotation(Euler(cameraPitch, 30, 0));
        r.controller = rig->AddComponent<CameraControllerStatic>();
        r.controller->cameraTransform = &camera->transform();
        r.controller->cameraPivotTransform = &pivot->transform();
        r.controller->maxAirHeight = 2.0f;
        r.rig = &rig->transform();
        r.pivot = &pivot->transform();
        r.camera = &camera->transform();
        r.pivotRest = r.pivot->localPosition();
        r.cameraRest = r.camera->localPosition();
        r.rigRest = r.rig->position();
        return r;
    }

    void Run(int frames, const FrameInput& input = {}) {
        for (int i = 0; i < frames; ++i) {
            Input::GetScriptedDevice().SetFrame(input);
            engine().Frame(kFrame);
        }
    }

    // An airborne rider held still in the air (frozen), with the rig made and bound after its takeoff.
    PMC* StillInTheAir(Rig& rig, glm::vec3 at = {0, 0, 0}) {
        PMC* rider = RiderIn(State::Airborne, at);
        rider->frozen = true;
        rig = MakeRig();
        Run(1);
        EXPECT_EQ(rig.controller->player.Get(), rider);
        return rider;
    }

    // Lands a frozen airborne rider after a flight that peaked `height` above its takeoff.
    static void Land(PMC& rider, float height) {
        rider.highestPointThisAir = rider.takeOffHeight + height;
        rider.SetState(State::Grounded, "");
        ASSERT_EQ(rider.state, State::Grounded);
    }

    // The pivot's dip and the camera's punch (along its forward) at this moment.
    static float Dip(const Rig& r) { return r.pivotRest.y - r.pivot->localPosition().y; }
    static float Punch(const Rig& r) {
        return glm::dot(r.camera->localPosition() - r.cameraRest, r.camera->forward());
    }
    static void ExpectAtRest(const Rig& r) {
        ExpectNear(r.pivot->localPosition(), r.pivotRest, kNear);
        ExpectNear(r.camera->localPosition(), r.cameraRest, kNear);
        ExpectNear(r.rig->position(), r.rigRest, kNear);
    }
};

// The dip and the punch scale with the landing height as a fraction of maxAirHeight, clamped to 0..1;
// data that would divide by zero or multiply out to infinity moves nothing.
TEST_F(CameraRig, LandingBounceScalesWithTheAirHeight) {
    struct Case {
        float maxAirHeight, height, intensity;
        float maxLandFollow = 1.0f, maxOnLandPunchIn = 8.0f;
    };
    for (const Case& c :
         {Case{2, 4, 1}, Case{2, 2, 1}, Case{2, 1, 0.5f}, Case{2, 0.5f, 0.25f}, Case{2, 0, 0}, Case{2, -1, 0},
          Case{0, 1, 0}, Case{2, kNaN, 0}, Case{kNaN, 1, 0}, Case{2, 1, 0.5f, kInf, kInf}}) {
        SCOPED_TRACE(testing::Message() << "maxAirHeight " << c.maxAirHeight << " height " << c.height
                                        << " follow " << c.maxLandFollow);
        NewWorld();
        Rig rig;
        PMC* rider = StillInTheAir(rig);
        rig.controller->maxAirHeight = c.maxAirHeight;
        rig.controller->maxLandFollow = c.maxLandFollow;
        rig.controller->maxOnLandPunchIn = c.maxOnLandPunchIn;
        const glm::vec3 forward = rig.camera->forward();
        Land(*rider, c.height);

        Run(kHalfBounce); // the deepest point
        const bool finiteData = std::isfinite(c.maxLandFollow);
        EXPECT_NEAR(Dip(rig), finiteData ? c.intensity * c.maxLandFollow : 0.0f, kNear);
        EXPECT_NEAR(Punch(rig), finiteData ? c.intensity * c.maxOnLandPunchIn : 0.0f, kNear);
        // The punch runs along the camera's forward, taken at the landing.
        ExpectNear(rig.camera->localPosition(), rig.cameraRest + forward * Punch(rig), kNear);
        EXPECT_NEAR(rig.pivot->localPosition().x, rig.pivotRest.x, kNear);

        Run(kFullBounce - kHalfBounce); // and back
        ExpectAtRest(rig);
    }
}

// The drop-in bounces at dropInIntensity, whatever the real height (the rider has not flown yet).
TEST_F(CameraRig, DropInBouncesAtDropInIntensity) {
    struct Case {
        float dropInIntensity, intensity;
    };
    for (const Case& c : {Case{0.5f, 0.5f}, Case{0.2f, 0.2f}, Case{2.0f, 1.0f}, Case{0.0f, 0.0f}}) {
        SCOPED_TRACE(c.dropInIntensity);
        NewWorld();
        Rig rig = MakeRig();
        rig.controller->dropInIntensity = c.dropInIntensity;
        PMC* rider = Spawn({0, 0, 0});
        Run(1); // the first PreDrop tick ignores "Drop In"
        Input::GetScriptedDevice().SetFrame({.pressedAndReleased = {"Drop In"}});
        engine().Frame(kFrame);
        ASSERT_EQ(rider->state, State::Airborne);
        Run(kHalfBounce); // the bounce shows its start in the frame of the drop-in
        EXPECT_NEAR(Dip(rig), c.intensity * rig.controller->maxLandFollow, kNear);
        Run(kFullBounce - kHalfBounce);
        EXPECT_NEAR(Dip(rig), 0.0f, kNear);
    }
}

// While airborne the camera rises with the rider above its takeoff height and never sinks below its
// rest height; its local x and z are left alone, and touching down puts its height back.
TEST_F(CameraRig, CameraRisesWithTheRiderAboveItsTakeoff) {
    Rig rig = MakeRig();
    rig.controller->dropInIntensity = 0.0f; // no drop-in bounce to watch out for
    PMC* rider = Spawn({0, 1, 0});
    Run(1);
    rider->SetState(State::Airborne, "");
    rider->frozen = true;
    EXPECT_FLOAT_EQ(rig.controller->playerTakeoffY, 1.0f);

    struct Case {
        float aboveTakeoff, lift;
    };
    for (const Case& c : {Case{2, 2}, Case{0.5f, 0.5f}, Case{0, 0}, Case{-1, 0}, Case{3, 3}}) {
        SCOPED_TRACE(c.aboveTakeoff);
        rider->transform().SetPosition({0, 1 + c.aboveTakeoff, 0});
        Run(1);
        ExpectNear(rig.camera->localPosition(), rig.cameraRest + glm::vec3(0, c.lift, 0), kNear);
    }
    rig.camera->SetLocalPosition(rig.camera->localPosition() + glm::vec3(0.25f, 0, 0));
    Run(1);
    ExpectNear(rig.camera->localPosition(), rig.cameraRest + glm::vec3(0.25f, 3, 0), kNear);

    Land(*rider, 0.0f);
    ExpectNear(rig.camera->localPosition(), rig.cameraRest + glm::vec3(0.25f, 0, 0), kNear);
    Run(1);
    ExpectNear(rig.camera->localPosition(), rig.cameraRest + glm::vec3(0.25f, 0, 0), kNear);
}

class CameraRigGrind : public CameraRig {
protected:
    // A rider grinding a rail along +x at height 1 (from x -5 to 5), from x = -1 at 4 m/s, with the rig
    // made and bound just before the grind starts; "Grind" stays held.
    PMC* Grinding(Rig& rig) {
        Rail({-5, 1, 0}, {5, 1, 0});
        PMC* rider = RiderIn(State::Airborne, {-1, 31, 0});
        rider->autoAlign = false;
        Steps(6); // the (empty) trick input has been steady long enough to pick the grind trick
        rig = MakeRig();
        Step();
        rider->transform().SetPosition({-1, 1, 0});
        rider->velocity = {4, 0, 0};
        Step(kGrind);
        EXPECT_EQ(rider->state, State::Grinding);
        return rider;
    }
    // Frames (holding "Grind") until the rider leaves the grind; false if it does not within `limit`.
    bool RunUntilGrindEnds(PMC& rider, int limit = 100) {
        for (int i = 0; i < limit && rider.state == State::Grinding; ++i)
            Run(1, kGrind);
        return rider.state != State::Grinding;
    }
    const FrameInput kGrind{.held = {"Grind"}};
};

// A grind lifts the pivot by grindOffset in 0.5 s; leaving it sinks the pivot back over 1 s and bounces
// at dropInIntensity at the same time, so that after a second the rig is at rest again.
TEST_F(CameraRigGrind, GrindLiftsThePivotAndItsEndBouncesAtDropInIntensity) {
    Rig rig;
    PMC* rider = Grinding(rig);
    const float offset = rig.controller->grindOffset;
    Run(10, kGrind); // 0.5 s
    ASSERT_EQ(rider->state, State::Grinding);
    EXPECT_NEAR(-Dip(rig), offset, kNear);

    ASSERT_TRUE(RunUntilGrindEnds(*rider));
    EXPECT_EQ(rider->state, State::Airborne); // off the rail's end
    Run(kHalfBounce);
    const float sunk = offset * static_cast<float>(OutQuad(0.35));
    EXPECT_NEAR(-Dip(rig), offset - sunk - rig.controller->dropInIntensity * rig.controller->maxLandFollow,
                kNear);
    Run(20 - kHalfBounce); // a second after the end of the grind
    EXPECT_NEAR(Dip(rig), 0.0f, kNear);
}

// A crash on the rail runs the sinking, the bounce and the shake together; all three end at rest.
TEST_F(CameraRigGrind, CrashOnARailSinksBouncesAndShakesTogether) {
    Box("Cone", "Crash", {2, 1.4f, 0}, {0.3f, 0.3f, 0.3f});
    Rig rig;
    PMC* rider = Grinding(rig);
    Run(10, kGrind);
    ASSERT_TRUE(RunUntilGrindEnds(*rider));
    ASSERT_EQ(rider->state, State::Crashed);
    const glm::vec3 forward = rig.camera->forward();
    const float punch = rig.controller->dropInIntensity * rig.controller->maxOnLandPunchIn;

    // Over the shake the camera strays from the path of the punch alone.
    float strayed = 0.0f;
    for (int frame = 1; frame <= kHalfBounce; ++frame) {
        Run(1);
        const float alone = punch * static_cast<float>(OutSine(frame * kFrame / 0.35));
        strayed =
            std::max(strayed, glm::length(rig.camera->localPosition() - (rig.cameraRest + forward * alone)));
    }
    EXPECT_GT(strayed, 0.05f);
    const float offset = rig.controller->grindOffset;
    const float sunk = offset * static_cast<float>(OutQuad(0.35));
    EXPECT_NEAR(-Dip(rig), offset - sunk - rig.controller->dropInIntensity * rig.controller->maxLandFollow,
                kNear);

    Run(1); // 0.4 s: the shake has ended where it began, the punch is on its way back
    const float back = punch * (1.0f - static_cast<float>(InOutSine(0.05 / 0.35)));
    ExpectNear(rig.camera->localPosition(), rig.cameraRest + forward * back, kNear);
    Run(12); // a second after the crash
    ExpectAtRest(rig);
}

// One crash, one shake: a refused second crash request and a rider announced again after a re-enable
// add none.
TEST_F(CameraRig, CrashShakesTheCameraOnce) {
    for (bool reEnabled : {false, true}) {
        SCOPED_TRACE(reEnabled ? "re-enabled rider" : "rider");
        NewWorld();
        PMC* rider = RiderIn(State::Grounded, {0, 0, 0});
        rider->frozen = true;
        Rig rig = MakeRig();
        Run(1);
        if (reEnabled) {
            rider->gameObject().SetActive(false);
            rider->gameObject().SetActive(true);
        }
        const int before = Tweens::RunningCount();
        rider->SetState(State::Crashed, "");
        rider->SetState(State::Crashed, ""); // refused: already crashed
        EXPECT_EQ(Tweens::RunningCount() - before, 1);
        EXPECT_TRUE(Tweens::IsTweening(*rig.camera));

        Run(4); // 0.2 s in, the camera is off its rest
        EXPECT_GT(glm::length(rig.camera->localPosition() - rig.cameraRest), 0.01f);
        Run(5); // the shake is over (0.4 s, and a frame for the clock's rounding)
        EXPECT_FALSE(Tweens::IsTweening(*rig.camera));
        ExpectAtRest(rig);
    }
}

// Without a rider the rig waits; each rider that comes binds it, a respawn resets whatever the last
// rider left (lift, dip) and takes the new offset, and the new rider's events move the rig.
TEST_F(CameraRig, BindsEachNewRiderAndResetsTheRig) {
    Rig rig = MakeRig();
    Run(3);
    EXPECT_EQ(rig.controller->player.Get(), nullptr);
    ExpectAtRest(rig);

    PMC* first = Spawn({0, 0, 0});
    EXPECT_EQ(rig.controller->player.Get(), first);
    ExpectNear(rig.controller->offsetToPlayer, rig.rigRest - glm::vec3(0, 0, 0));
    Run(1);
    first->SetState(State::Airborne, "");
    first->frozen = true;
    first->transform().SetPosition({0, 3, 0});
    Run(kFullBounce); // the drop-in bounce is over; the camera is lifted by 3
    Land(*first, 2.0f);
    Run(3); // in the middle of the landing bounce
    ASSERT_GT(Dip(rig), 0.1f);

    // The respawn: tweens stopped, the old rider destroyed, a new one spawned in the same frame.
    Tweens::KillAll();
    Destroy(&first->gameObject());
    rig.camera->SetLocalPosition(rig.cameraRest + glm::vec3(0, 3, 0)); // as a lift would leave it
    PMC* second = Spawn({4, 0, 2});
    EXPECT_EQ(rig.controller->player.Get(), second);
    ExpectAtRest(rig);
    ExpectNear(rig.controller->offsetToPlayer, rig.rigRest - glm::vec3(4, 0, 2));
    Run(1);

    second->SetState(State::Airborne, ""); // a drop-in: bounce at dropInIntensity, once
    Run(kHalfBounce);
    EXPECT_NEAR(Dip(rig), rig.controller->dropInIntensity * rig.controller->maxLandFollow, kNear);
}

// A rider disabled and enabled again is announced again: the rig keeps its bounce going instead of
// resetting, and a landing dips once, not twice. When another rider has taken over, re-enabling the
// first brings the rig back to it, and only the rider it follows moves it.
TEST_F(CameraRig, ReEnabledRiderIsFollowedButNotSubscribedTwice) {
    Rig rig;
    PMC* first = StillInTheAir(rig);
    Land(*first, 2.0f);
    Run(3);
    first->gameObject().SetActive(false);
    first->gameObject().SetActive(true);
    Run(kFullBounce - 3);
    ExpectAtRest(rig); // not cut short by a reset in the middle

    first->SetState(State::Airborne, "");
    Land(*first, 2.0f);
    Run(kHalfBounce);
    EXPECT_NEAR(Dip(rig), 1.0f, kNear);
    Run(kFullBounce - kHalfBounce);

    PMC* second = Spawn({3, 0, 0});
    second->frozen = true;
    EXPECT_EQ(rig.controller->player.Get(), second);
    Run(1);
    first->gameObject().SetActive(false);
    first->gameObject().SetActive(true);
    EXPECT_EQ(rig.controller->player.Get(), first);

    second->SetState(State::Airborne, ""); // the rider no longer followed: no drop-in bounce
    Land(*second, 2.0f);
    Run(kHalfBounce);
    EXPECT_NEAR(Dip(rig), 0.0f, kNear);
    first->SetState(State::Airborne, "");
    Land(*first, 1.0f);
    Run(kHalfBounce);
    EXPECT_NEAR(Dip(rig), 0.5f, kNear);
}

// Follow mode keeps the rig at its offset to a rolling rider in every frame, with or without world x.
TEST_F(CameraRig, FollowModeKeepsTheOffsetToTheRider) {
    for (bool alsoX : {false, true}) {
        SCOPED_TRACE(alsoX ? "x, y and z" : "y and z");
        NewWorld();
        Plane();
        PMC* rider = RiderIn(State::Grounded, {0, 0, 0}, Euler(0, 30, 0), {2, 0, 3.4641f});
        Rig rig = MakeRig();
        rig.controller->zyFollow = true;
        rig.controller->alsoDoXFollow = alsoX;
        Run(1);
        const glm::vec3 offset = rig.controller->offsetToPlayer;
        const glm::vec3 start = rider->transform().position();
        for (int frame = 0; frame < 20; ++frame) {
            Run(1);
            const glm::vec3 at = rider->transform().position();
            ASSERT_TRUE(Finite(rig.rig->position()));
            glm::vec3 expected = at + offset;
            if (!alsoX) expected.x = rig.rigRest.x;
            ExpectNear(rig.rig->position(), expected, kNear);
        }
        ASSERT_EQ(rider->state, State::Grounded);
        EXPECT_GT(glm::length(rider->transform().position() - start), 1.0f); // it did roll
        EXPECT_GT(std::abs(rider->transform().position().x - start.x), 0.5f);
    }
}

// Keeping clear: the rider frozen in the air at the origin (its body point 0.9 m up), the camera at
// rest 15.5 m from it, up and behind.
class CameraRigClearance : public CameraRig {
protected:
    static glm::vec3 Direction(glm::vec3 from, glm::vec3 to) { return glm::normalize(to - from); }
    // The park's solid layers (the rider's own body is on others).
    static LayerMask Solid() { return LayerMask::GetMask({"Skate", "Unskatable", "Crash", "GrindSpline"}); }
    static bool FreeLine(glm::vec3 from, glm::vec3 to) {
        RaycastHit hit;
        return !Physics::Raycast(from, to - from, hit, glm::length(to - from), Solid());
    }
};

// A wall across the view pulls the camera in front of it along the line to the rider, so the rider
// stays where it was in the picture; with the wall gone the camera eases back out to rest, no faster
// than clearanceReturnSpeed, and ends exactly there (the pull never leaks into the rig's own motions).
TEST_F(CameraRigClearance, WallAcrossTheViewPullsTheCameraInAndItEasesBackOut) {
    Rig rig;
    PMC* rider = StillInTheAir(rig);
    const glm::vec3 point = rig.controller->RiderPoint(rider->transform());
    const glm::vec3 rest = rig.camera->position();
    BoxCollider* wall = Box("Wall", "Unskatable", {0, 4, -7}, {10, 10, 0.5f});

    Run(1);
    const glm::vec3 pulled = rig.camera->position();
    EXPECT_GT(pulled.z, -6.75f + rig.controller->clearanceMargin - kNear) << "in front of the wall";
    ExpectNear(Direction(pulled, point), Direction(rest, point), kNear); // the same place in the picture
    EXPECT_TRUE(FreeLine(pulled, point));
    Run(3);
    ExpectNear(rig.camera->position(), pulled, kNear); // held while the wall stands

    Destroy(&wall->gameObject());
    float previous = glm::length(pulled - point);
    const float step = rig.controller->clearanceReturnSpeed * static_cast<float>(kFrame);
    for (int frame = 0; frame < 60 && glm::length(rig.camera->position() - rest) > kNear; ++frame) {
        Run(1);
        const float now = glm::length(rig.camera->position() - point);
        EXPECT_LE(now - previous, step + kNear);
        previous = now;
    }
    ExpectAtRest(rig);
}

// A wall a step from the rider, across the whole view line: no pull along that line can clear it, so the
// camera swings round the rider to an open view, with its turn, so that the rider stays exactly where it
// was in the picture and not much nearer. With the wall gone it turns back and ends exactly at rest.
TEST_F(CameraRigClearance, WallBesideTheRiderSwingsTheViewRoundItAndBack) {
    Rig rig;
    PMC* rider = StillInTheAir(rig);
    const glm::vec3 point = rig.controller->RiderPoint(rider->transform());
    const glm::vec3 rest = rig.camera->position();
    const glm::quat restTurn = rig.camera->rotation();
    const glm::vec3 inPicture = glm::inverse(restTurn) * Direction(rest, point);
    BoxCollider* wall = Box("Wall", "Unskatable", {0, 4, -1.2f}, {3, 10, 0.5f});

    // Swung at once, then turning back only as far as the view stays clear past the wall's edge.
    for (int frame = 0; frame < 20; ++frame) {
        SCOPED_TRACE(frame);
        Run(1);
        const glm::vec3 swung = rig.camera->position();
        EXPECT_TRUE(FreeLine(swung, point));
        RaycastHit hit;
        EXPECT_FALSE(Physics::Raycast(swung, kUp, hit, 50.0f, Solid()));
        ExpectNear(glm::inverse(rig.camera->rotation()) * Direction(swung, point), inPicture, kNear);
        EXPECT_GE(glm::length(swung - point),
                  CameraControllerStatic::kKeptShare * glm::length(rest - point) - kNear);
        EXPECT_GT(glm::length(swung - rest), 1.0f) << "not pulled in along the blocked line";
    }

    Destroy(&wall->gameObject());
    Run(static_cast<int>(std::ceil(180.0f / rig.controller->swingReturnSpeed / kFrame)) + 1);
    ExpectAtRest(rig);
    const glm::quat back = rig.camera->rotation();
    EXPECT_NEAR(std::abs(glm::dot(back, restTurn)), 1.0f, 1e-6f);
}

// A deck over the camera (the line to the rider passing under it) pulls the camera out from under it;
// with keepClear off the camera stays where the rig puts it.
TEST_F(CameraRigClearance, NoSurfaceIsLeftOverTheCamera) {
    for (const bool keepClear : {true, false}) {
        SCOPED_TRACE(keepClear);
        NewWorld();
        Rig rig;
        PMC* rider = StillInTheAir(rig);
        rig.controller->keepClear = keepClear;
        const glm::vec3 point = rig.controller->RiderPoint(rider->transform());
        Box("Deck", "Skate", {0, 9, -14}, {4, 0.5f, 4});
        Run(1);
        const glm::vec3 camera = rig.camera->position();
        RaycastHit hit;
        EXPECT_EQ(Physics::Raycast(camera, kUp, hit, 50.0f, Solid()), !keepClear);
        if (keepClear) {
            EXPECT_GT(camera.z, -12.0f); // out past the deck's edge
            EXPECT_TRUE(FreeLine(camera, point));
        } else {
            ExpectAtRest(rig);
        }
    }
}

// The player's view. A rig with a camera lens (60 degrees) bound to a rider frozen in the air at the
// origin; the rider's place and size in the picture, seen from the camera.
class CameraRigView : public CameraRig {
protected:
    using Preset = CameraSettings::Preset;
    struct Seen {
        glm::vec3 direction; // to the rider's point, in the camera's own frame
        float depth;         // along the camera's forward
        float distance;
        float elevation; // degrees of the line from the rider's point up to the camera
    };
    Rig MakeViewRig(PMC*& rider) {
        rider = RiderIn(State::Airborne, {0, 0, 0});
        rider->frozen = true;
        Rig rig = MakeRig();
        rig.camera->gameObject().AddComponent<Camera>()->fieldOfView = 60.0f;
        Run(1);
        return rig;
    }
    static Seen See(const Rig& rig, const PMC& rider) {
        const glm::vec3 point = rig.controller->RiderPoint(rider.transform());
        const glm::vec3 toRider = point - rig.camera->position();
        const glm::vec3 up = -toRider;
        return {glm::normalize(glm::inverse(rig.camera->rotation()) * toRider),
                glm::dot(toRider, rig.camera->forward()), glm::length(toRider),
                glm::degrees(std::atan2(up.y, std::hypot(up.x, up.z)))};
    }
    static float Lens(const Rig& rig) { return rig.camera->gameObject().GetComponent<Camera>()->fieldOfView; }
};

// Each preset turns the view about the rider's point and scales its distance, and a wider field of
// view brings it nearer: the rider keeps its place in the picture, and its height in the picture is
// the scene view's over the preset's distance share, whatever the field of view. Standard at the
// scene's field of view puts the camera back exactly where the scene had it.
TEST_F(CameraRigView, PresetsMoveTheViewAboutTheRiderKeepingItsPlaceInThePicture) {
    struct Case {
        Preset preset;
        float fov;
    };
    for (const Case& c : {Case{Preset::Standard, 60}, Case{Preset::Close, 60}, Case{Preset::High, 60},
                          Case{Preset::Low, 60}, Case{Preset::Standard, 90}, Case{Preset::Close, 75},
                          Case{Preset::High, 90}, Case{Preset::Low, 90}}) {
        SCOPED_TRACE(testing::Message() << "preset " << static_cast<int>(c.preset) << " at " << c.fov);
        NewWorld();
        PMC* rider = nullptr;
        Rig rig = MakeViewRig(rider);
        const glm::quat sceneTurn = rig.camera->localRotation();
        const Seen scene = See(rig, *rider);

        rig.controller->ApplyView(c.preset, c.fov);
        Run(1);
        const Seen seen = See(rig, *rider);
        const CameraControllerStatic::ViewPreset& view =
            CameraControllerStatic::kViewPresets[static_cast<int>(c.preset)];
        EXPECT_EQ(Lens(rig), c.fov);
        ExpectNear(seen.direction, scene.direction, 1e-4f);
        const float sizeShare =
            (scene.depth * std::tan(glm::radians(30.0f))) / (seen.depth * std::tan(glm::radians(c.fov / 2)));
        EXPECT_NEAR(sizeShare, 1.0f / view.distanceScale, 1e-3f);
        EXPECT_NEAR(seen.elevation - scene.elevation, view.rise, 1e-2f);
        EXPECT_NEAR(seen.distance / scene.distance, rig.controller->viewScale(), 1e-4f);

        rig.controller->ApplyView(Preset::Standard, 60.0f);
        Run(1);
        ExpectAtRest(rig);
        EXPECT_NEAR(std::abs(glm::dot(rig.camera->localRotation(), sceneTurn)), 1.0f, 1e-6f);
        EXPECT_EQ(Lens(rig), 60.0f);
    }
}

// A change of the stored settings reaches every rig that follows them at once, before the next frame;
// stored values out of range are clamped; a bounce under way carries on from the new rest and ends
// there, its punch scaled with the view's distance.
TEST_F(CameraRigView, StoredSettingsReachEveryLiveRigAtOnce) {
    NewWorld();
    PMC* rider = nullptr;
    Rig rig = MakeViewRig(rider);
    Rig own = MakeRig();
    own.controller->followCameraSettings = false;
    Run(1);
    const float sceneDistance = See(rig, *rider).distance;

    CameraSettings::SetPreset(static_cast<int>(Preset::Close));
    EXPECT_EQ(rig.controller->viewPreset(), Preset::Close);
    EXPECT_NEAR(See(rig, *rider).distance / sceneDistance,
                CameraControllerStatic::kViewPresets[1].distanceScale, 1e-4f);
    ExpectAtRest(own);
    CameraSettings::SetFov(120);
    EXPECT_EQ(engine().settings().GetInt(CameraSettings::kFovKey), CameraSettings::kMaxFov);
    EXPECT_EQ(Lens(rig), 90.0f);
    engine().settings().SetInt(CameraSettings::kPresetKey, 7);
    engine().settings().SetInt(CameraSettings::kFovKey, 10);
    CameraSettings::OnChange().Invoke();
    EXPECT_EQ(rig.controller->viewPreset(), Preset::Low);
    EXPECT_EQ(Lens(rig), 60.0f);

    CameraSettings::SetPreset(static_cast<int>(Preset::Close));
    const glm::vec3 closeRest = rig.controller->cameraTransDefaultPos;
    const glm::vec3 forward = rig.camera->forward();
    Land(*rider, 2.0f); // full intensity
    Run(kHalfBounce);
    EXPECT_NEAR(glm::dot(rig.camera->localPosition() - closeRest, forward),
                rig.controller->maxOnLandPunchIn * CameraControllerStatic::kViewPresets[1].distanceScale,
                kNear);
    CameraSettings::SetPreset(static_cast<int>(Preset::High));
    const glm::vec3 highRest = rig.controller->cameraTransDefaultPos;
    Run(kFullBounce - kHalfBounce);
    ExpectNear(rig.camera->localPosition(), highRest, kNear);
}

} // namespace
} // namespace kt::ridertest
