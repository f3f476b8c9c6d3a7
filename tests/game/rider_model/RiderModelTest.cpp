// The rider's body and animation content: its bones, the clips and the controller that move them, the
// body variants, and the poses themselves (feet on the board, grabbing hands on its edge).
#include "engine/animation/AnimationLibrary.h"
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Asset.h"
#include "engine/scene/Template.h"
#include "engine/services/Log.h"
#include "game/presentation/visuals/PlayerVisualsController.h"
#include "game/skater/PlayerMainController.h"
#include "game/skater/TrickSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace kt {
namespace {

// Both the engine's content directory and the clip listing below come from this one path, so the
// clips the tests enumerate are the ones the engine is pointed at.
const std::string kContent = std::string(KICKTURN_TEST_DATA) + "/../../content";
const char* const kBodies[] = {"rider_body_0", "rider_body_1", "rider_body_2", "rider_body_3"};
// Paths are relative to the rider's "Model" child, which Bone() puts in front of them; they are
// not paths from the rider's own root.
const char* const kBones[] = {
    "Board",
    "Hips",
    "Hips/Spine",
    "Hips/Spine/Chest",
    "Hips/Spine/Chest/Neck",
    "Hips/Spine/Chest/Neck/Head",
    "Hips/Spine/Chest/ShoulderL/UpperArmL/LowerArmL/HandL",
    "Hips/Spine/Chest/ShoulderR/UpperArmR/LowerArmR/HandR",
    "Hips/UpperLegL/LowerLegL/FootL",
    "Hips/UpperLegR/LowerLegR/FootR",
};
constexpr float kAnkleAboveBoard = 0.18f; // deck top 0.105 plus the ankle's height above the sole

EngineOptions GameContent() {
    EngineOptions options;
    options.contentDir = kContent;
    options.inMemorySettings = true;
    return options;
}

// Reads the directory instead of keeping a list, so a new clip file joins the tests that loop over
// it with no edit here. The file name without ".json" is the name LoadAnimationClip takes. A
// missing directory throws and fails the test that asked.
std::vector<std::string> ClipNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kContent + "/animation/clips"))
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    // directory_iterator gives no guaranteed order; sorting keeps the order of poses, and so of
    // any failures, the same on every machine.
    std::sort(names.begin(), names.end());
    return names;
}

// Googletest builds a new fixture for each test, so each starts with its own engine and nothing
// posed or spawned by another. SpawnRider supplies a rider that only the test drives, Pose puts it
// into one clip, and Bone and OnBoard read the result.
class RiderModel : public ::testing::Test {
protected:
    // The rider as the game spawns it, with the simulation switched off so that only animation moves it.
    GameObject* SpawnRider() {
        // glm's quaternion constructor takes w first, so this is the identity rotation.
        GameObject* rider = Instantiate(TemplateRef{"rider"}, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
        EXPECT_TRUE(rider);
        if (rider) rider->GetComponent<PlayerMainController>()->SetEnabled(false);
        // These tests set the animator's parameters themselves; the visuals would set them every frame.
        if (rider)
            if (auto* visuals = rider->GetComponent<PlayerVisualsController>()) visuals->SetEnabled(false);
        // May be null. The ASSERT macros cannot be used in a function that returns a value, so a
        // failed spawn is only recorded here and each caller must assert on the result before
        // using it.
        return rider;
    }
    // Poses the rider in `clip` at a normalised time, through a trick slot of its own controller.
    void Pose(GameObject* rider, const std::string& clip, float normalizedTime) {
        Animator* animator = rider->GetComponent<Animator>();
        // The state "Trick A" plays whatever clip the slot "Player Trick A" is mapped to, so
        // remapping the slot lets any clip be posed, including one that no state of the controller
        // names directly.
        animator->overrides().Set("Player Trick A", {clip});
        animator->Play("Trick A", 0, normalizedTime);
        // A frame of zero length lets the animator write the pose to the bones without moving time
        // past normalizedTime.
        engine.Frame(0.0);
    }
    // The template test relies on a null result for a missing path. OnBoard and the later tests
    // use the result unchecked, so they need paths that exist.
    static Transform* Bone(GameObject* rider, const std::string& path) {
        return rider->transform().Find("Model/" + path);
    }
    // Where a bone is, in the board's frame.
    static glm::vec3 OnBoard(GameObject* rider, const std::string& path) {
        // Converting the world position into the board's space cancels the rider's placement and
        // any tilt the clip gives the board. In that space x runs across the deck, y up from it
        // and z toward the nose.
        return Bone(rider, "Board")->InverseTransformPoint(Bone(rider, path)->position());
    }

    Engine engine{GameContent()};
};

TEST_F(RiderModel, TemplateHasItsBonesAndAnAnimatorWithEveryParameterThePresentationSets) {
    // Capturing starts before the spawn so that anything logged while the template loads is caught
    // by the last check too.
    ScopedLogCapture log;
    GameObject* rider = SpawnRider();
    ASSERT_TRUE(rider);
    for (const char* bone : kBones) {
        SCOPED_TRACE(bone);
        EXPECT_TRUE(Bone(rider, bone));
    }
    Animator* animator = rider->GetComponent<Animator>();
    ASSERT_TRUE(animator->runtimeController());
    EXPECT_EQ(animator->CurrentStateName(), "PreDrop");
    using Type = AnimatorParameter::Type;
    const std::pair<const char*, Type> parameters[] = {
        {"Turn", Type::Bool},
        {"Horizontal Axis", Type::Float},
        {"Fakie", Type::Bool},
        {"Compression", Type::Float},
        {"Previous Player State", Type::Int},
        {"Player State", Type::Int},
        {"Player State Modified", Type::Trigger},
        {"OnAirborneTrickEnter", Type::Trigger},
        {"OnAirborneTrickSwitch", Type::Trigger},
        {"OnAirborneTrickExit", Type::Trigger},
        {"OnGrindTrickEnter", Type::Trigger},
        {"OnGrindTrickSwitch", Type::Trigger},
        {"OnGrindTrickExit", Type::Trigger},
        {"Active Aerial Slot", Type::Int},
        {"Active Grind Slot", Type::Int},
        {"Pump", Type::Bool},
    };
    for (const auto& [name, type] : parameters) {
        SCOPED_TRACE(name);
        const auto& declared = animator->runtimeController()->parameters;
        const auto it =
            std::find_if(declared.begin(), declared.end(), [&](const auto& p) { return p.name == name; });
        // Stops the test here because the iterator is dereferenced next; a wrong type, by
        // contrast, is recorded and the loop goes on.
        ASSERT_NE(it, declared.end());
        EXPECT_EQ(it->type, type);
    }
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(log.entries().empty()) << log.entries().front().text;
}

TEST_F(RiderModel, EveryClipLoadsAndMovesOnlyBonesEveryBodyHas) {
    std::vector<GameObject*> bodies;
    for (const char* body : kBodies) {
        // The holder stands in for the rider's root, since track paths are resolved from the
        // object above "Model". It carries the body's name so that a failure tells which body
        // lacks the bone.
        GameObject* holder = GameObject::Create(body);
        GameObject* model = Instantiate(TemplateRef{body}, &holder->transform());
        ASSERT_TRUE(model) << body;
        // The track paths look for a child with this name, so the body must be renamed before any
        // of them is resolved.
        model->SetName("Model");
        bodies.push_back(holder);
    }
    for (const std::string& name : ClipNames()) {
        SCOPED_TRACE(name);
        auto clip = LoadAnimationClip(name);
        ASSERT_TRUE(clip) << clip.error().message;
        for (const AnimationClip::Track& track : clip.value()->tracks)
            for (GameObject* body : bodies)
                EXPECT_TRUE(body->transform().Find(track.path)) << track.path << " in " << body->name();
    }
}

TEST_F(RiderModel, EveryClipTheTrickSetAndTheControllerNameExists) {
    // A set, because several tricks may share a clip and one load of each is enough.
    std::set<std::string> named;
    auto tricks = LoadAsset<TrickSet>("default");
    ASSERT_TRUE(tricks) << tricks.error().message;
    for (const Aerial& a : tricks.value()->tricks)
        named.insert({a.regularAnimation.name, a.fakieAnimation.name});
    for (const Grind& g : tricks.value()->grinds)
        named.insert({g.regularAnimation.name, g.fakieAnimation.name});
    auto overrides = LoadAsset<AnimatorOverrideController>("rider");
    ASSERT_TRUE(overrides) << overrides.error().message;
    auto controller = LoadAnimatorController("rider");
    ASSERT_TRUE(controller) << controller.error().message;
    for (const auto& layer : controller.value()->layers)
        for (const auto& state : layer.states)
            for (const auto& motion : state.motions)
                if (!motion.clip.empty()) named.insert(overrides.value()->Get(motion.clip).name);
    for (const std::string& name : named) {
        SCOPED_TRACE(name);
        auto clip = LoadAnimationClip(name);
        EXPECT_TRUE(clip) << clip.error().message;
    }
}

TEST_F(RiderModel, EveryBodyStaysWithinTheTriangleBudgetAndSharesItsIdenticalParts) {
    for (const char* body : kBodies) {
        SCOPED_TRACE(body);
        GameObject* model = Instantiate(TemplateRef{body});
        ASSERT_TRUE(model);
        size_t triangles = 0;
        std::set<const Mesh*> meshes;
        // A std::function because the lambda calls itself for the children, which a plain auto
        // lambda could not do by name.
        std::function<void(Transform&)> walk = [&](Transform& t) {
            if (auto* r = t.gameObject().GetComponent<MeshRenderer>(); r && r->enabled() && r->mesh) {
                // Counted per renderer, not per distinct mesh: a wheel mesh of 100 triangles used
                // four times adds 400 to the total.
                triangles += r->mesh->triangleCount();
                meshes.insert(r->mesh.get());
            }
            for (Transform* child : t.children())
                walk(*child);
        };
        walk(model->transform());
        EXPECT_GE(triangles, 2000u);
        EXPECT_LE(triangles, 4000u);
        const auto mesh = [&](const char* path) {
            return model->transform().Find(path)->gameObject().GetComponent<MeshRenderer>()->mesh;
        };
        // Compares the mesh pointers, so two separate meshes with equal contents would fail.
        EXPECT_EQ(mesh("Board/WheelFL"), mesh("Board/WheelBR")); // one mesh for the four wheels
        EXPECT_EQ(mesh("Hips/UpperLegL"), mesh("Hips/UpperLegR"));
    }
}

TEST_F(RiderModel, PosesKeepBothFeetOnTheDeck) {
    GameObject* rider = SpawnRider();
    ASSERT_TRUE(rider);
    for (const std::string& clip : ClipNames()) {
        // rfind with position 0 matches only at the start of the name, so this is a prefix test.
        if (clip == "Crash" || clip.rfind("Lean", 0) == 0) continue; // thrown off; additive upper body
        for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
            SCOPED_TRACE(clip + " at " + std::to_string(t));
            Pose(rider, clip, t);
            for (const char* foot : {"Hips/UpperLegL/LowerLegL/FootL", "Hips/UpperLegR/LowerLegR/FootR"}) {
                const glm::vec3 ankle = OnBoard(rider, foot);
                // The ankle must be between 0.17 and 0.19 above the board's origin, so both a foot
                // sinking into the deck and one lifting off it fail. The sideways limit is the
                // deck's half width, and the lengthwise one stays 0.05 inside its ends at 0.41.
                EXPECT_NEAR(ankle.y, kAnkleAboveBoard, 0.01f) << foot;
                EXPECT_LE(std::abs(ankle.x), 0.1f) << foot;
                EXPECT_LE(std::abs(ankle.z), 0.36f) << foot;
            }
        }
    }
    // Regular stance: the left foot toward the nose, riding forward.
    Pose(rider, "Ride Idle", 0.0f);
    EXPECT_GT(OnBoard(rider, "Hips/UpperLegL/LowerLegL/FootL").z, 0.15f);
    EXPECT_LT(OnBoard(rider, "Hips/UpperLegR/LowerLegR/FootR").z, -0.15f);
}

TEST_F(RiderModel, GrabsPutAHandOnTheBoardsRim) {
    GameObject* rider = SpawnRider();
    ASSERT_TRUE(rider);
    for (const std::string& clip : ClipNames()) {
        if (clip.rfind("Grab", 0) != 0) continue;
        SCOPED_TRACE(clip);
        Pose(rider, clip, 0.0f);
        // Stands for "no distance yet"; the same value below rules out an edge the hand is not
        // beside.
        float nearest = 1e9f;
        for (const char* hand : {"Hips/Spine/Chest/ShoulderL/UpperArmL/LowerArmL/HandL",
                                 "Hips/Spine/Chest/ShoulderR/UpperArmR/LowerArmR/HandR"}) {
            const glm::vec3 p = OnBoard(rider, hand);
            // Distance to the deck's rim: its sides (|x| = 0.1) and its ends (|z| = 0.41), near deck height.
            const float side = glm::length(glm::vec2(std::abs(p.x) - 0.1f, p.y - 0.11f));
            const float end = glm::length(glm::vec2(std::abs(p.z) - 0.4f, p.y - 0.14f));
            // Each edge counts only where the hand is within its length. A hand at x 0.13, y 0.15,
            // z 0 is beside the side edge, at length(0.03, 0.04) = 0.05, while the end is ruled
            // out because 0.13 is past the half width. The nearest is then 0.05, which passes.
            const float inside = std::abs(p.z) <= 0.41f ? side : 1e9f;
            const float across = std::abs(p.x) <= 0.1f ? end : 1e9f;
            // The minimum runs over both hands, so one hand on the rim is enough and the other may
            // be anywhere.
            nearest = std::min({nearest, inside, across});
        }
        EXPECT_LT(nearest, 0.09f);
    }
}

TEST_F(RiderModel, ControllerFollowsTheRidersStateAndNeverMovesTheRoot) {
    ScopedLogCapture log;
    GameObject* rider = SpawnRider();
    ASSERT_TRUE(rider);
    // A position and rotation far from the defaults, so that an animation writing the origin or
    // identity to the root would show up.
    rider->transform().SetPositionAndRotation({3.0f, 1.0f, -2.0f},
                                              glm::normalize(glm::quat(0.9f, 0.1f, 0.3f, 0.2f)));
    const glm::vec3 rootPosition = rider->transform().localPosition();
    const glm::quat rootRotation = rider->transform().localRotation();
    Animator* a = rider->GetComponent<Animator>();
    AnimatorOverrideController overrides;
    overrides.Set("Player Trick B", {"Grab Indy"});
    overrides.Set("Player Grind C", {"Slide Board"});
    overrides.Set("Player Grind D", {"Grind Nose"});
    a->SetOverrideController(&overrides);
    // Makes the three writes that go with a state change. The old state must be copied before it
    // is overwritten: state(2) while riding leaves previous 1 and current 2.
    const auto state = [a](int s) {
        a->SetInteger("Previous Player State", a->GetInteger("Player State"));
        a->SetInteger("Player State", s);
        a->SetTrigger("Player State Modified");
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        double seconds;
        const char* expected;
    };
    // One continuous ride: each step starts in the state the last one left, so reordering or
    // removing one changes what the later ones test. Short waits catch passing states such as
    // Takeoff and Land, and the empty steps let them run out by themselves.
    const Step steps[] = {
        {"drop in (no trigger)", [&] { a->SetInteger("Player State", 1); }, 0.1, "Ride"},
        {"backwards", [&] { a->SetBool("Fakie", true); }, 0.1, "Ride Fakie"},
        {"forwards", [&] { a->SetBool("Fakie", false); }, 0.4, "Ride"},
        {"pump", [&] { a->SetBool("Pump", true); }, 0.1, "Pump"},
        {"pump released", [&] { a->SetBool("Pump", false); }, 0.3, "Ride"},
        {"kickturn", [&] { a->SetBool("Turn", true); }, 0.1, "Kickturn"},
        {"kickturn done", [&] { a->SetBool("Turn", false); }, 0.3, "Ride"},
        {"take off", [&] { state(2); }, 0.1, "Takeoff"},
        {"in the air", [] {}, 0.4, "Air"},
        {"grab in slot B",
         [&] {
             // Slots count from zero, so 1 selects "Trick B". No frame runs until the action
             // returns, so the animator sees the slot and the trigger together.
             a->SetInteger("Active Aerial Slot", 1);
             a->SetTrigger("OnAirborneTrickEnter");
         },
         0.1, "Trick B"},
        {"grab released", [&] { a->SetTrigger("OnAirborneTrickExit"); }, 0.3, "Air"},
        {"land", [&] { state(1); }, 0.1, "Land"},
        {"rolling away", [] {}, 0.6, "Ride"},
        {"grind in slot C",
         [&] {
             a->SetInteger("Active Grind Slot", 2);
             a->SetTrigger("OnGrindTrickEnter");
             state(3);
         },
         0.2, "Grind C"},
        {"grind switched to slot D",
         [&] {
             a->SetInteger("Active Grind Slot", 3);
             a->SetTrigger("OnGrindTrickSwitch");
         },
         0.2, "Grind D"},
        {"off the end of the rail", [&] { state(2); }, 0.1, "Takeoff"},
        {"crash", [&] { state(4); }, 0.2, "Crash"},
    };
    glm::vec3 hipsBefore = Bone(rider, "Hips")->localPosition();
    bool hipsMoved = false;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // The small margin absorbs rounding in the summed time: 0.1 seconds gives 5 frames, where
        // a sum just short of 0.1 would otherwise add a sixth.
        for (double t = 0.0; t < step.seconds - 1e-9; t += 0.02)
            engine.Frame(0.02);
        EXPECT_EQ(a->CurrentStateName(), step.expected);
        // Shows that the clips really moved bones; without it, the root checks would also pass for
        // an animator that does nothing.
        hipsMoved = hipsMoved || Bone(rider, "Hips")->localPosition() != hipsBefore;
        // Exact equality is intended, since the root should not be written at all and even a tiny
        // drift is a failure.
        EXPECT_EQ(rider->transform().localPosition(), rootPosition);
        EXPECT_EQ(rider->transform().localRotation(), rootRotation);
    }
    EXPECT_TRUE(hipsMoved);
    // Each of these was set during the steps, so a transition must have consumed it; one left set
    // could start a transition later.
    for (const char* trigger : {"Player State Modified", "OnAirborneTrickEnter", "OnGrindTrickSwitch"})
        EXPECT_FALSE(a->IsTriggerSet(trigger)) << trigger << " left set";
    EXPECT_TRUE(log.entries().empty()) << log.entries().front().text;
}

TEST_F(RiderModel, SteeringLeansTheUpperBodyWhileRiding) {
    GameObject* rider = SpawnRider();
    ASSERT_TRUE(rider);
    Animator* a = rider->GetComponent<Animator>();
    a->SetInteger("Player State", 1);
    // 30 frames of 0.02 are 0.6 seconds, which gives the pose time to settle before it is
    // measured.
    engine.RunFrames(30, 0.02);
    Transform* chest = Bone(rider, "Hips/Spine/Chest");
    // Kept as the reference because the riding pose may lean already. The y of this unit vector
    // drops as the chest tips forward and rises as it tips back.
    const glm::vec3 level = chest->forward();
    a->SetFloat("Horizontal Axis", 1.0f);
    engine.RunFrames(30, 0.02);
    const glm::vec3 right = chest->forward();
    a->SetFloat("Horizontal Axis", -1.0f);
    engine.RunFrames(30, 0.02);
    const glm::vec3 left = chest->forward();
    // The chest faces the toe edge (+x); steering right leans it over the toes, left back over the heels.
    EXPECT_LT(right.y, level.y - 0.1f);
    // Leaning back needs only half the change that leaning forward does. With a level y of -0.1,
    // steering right must bring it below -0.2 and steering left above -0.05.
    EXPECT_GT(left.y, level.y + 0.05f);
}

} // namespace
} // namespace kt
