// Animators playing controllers: transitions and cross-fades, triggers, blend trees, layers, clip
// overrides, frozen poses and bones that come and go.
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"

#include "TestMath.h"
#include "engine/animation/AnimationTestContent.h"
#include "engine/services/Log.h"

#include <gtest/gtest.h>

namespace kt {
namespace {

// Most expected angles in these tests follow from the fixture's default frame of 0.05 s: a 0.2 s
// cross-fade moves a quarter of the way per frame, so from 0 to 90 degrees the bone shows 22.5,
// 45, 67.5 and 90.
class AnimatorPlayback : public test::AnimationContent {
protected:
    // States "Zero" (bone at 0 degrees) and "Ninety" (90), one transition Zero -> Ninety on `condition`
    // with a 0.2 s cross-fade, and one back on "Back".
    void TwoStates(const std::string& condition, const std::string& name = "two") {
        HoldClip("Hold 0", 0.0f);
        HoldClip("Hold 90", 90.0f);
        // The condition is pasted into the list as raw JSON, so it must be a complete object. The
        // way back has no duration.
        Controller(name, R"({
            "parameters": [{"name": "Go", "type": "Bool"}, {"name": "Gear", "type": "Int"},
                           {"name": "Kick", "type": "Trigger"}, {"name": "Back", "type": "Trigger"}],
            "layers": [{"name": "Base", "defaultState": "Zero",
                "states": [{"name": "Zero", "clip": "Hold 0"}, {"name": "Ninety", "clip": "Hold 90"}],
                "transitions": [
                    {"from": "Zero", "to": "Ninety", "duration": 0.2, "conditions": [)" +
                             condition + R"(]},
                    {"from": "Ninety", "to": "Zero", "conditions": [{"parameter": "Back"}]}]}]})");
    }
};

TEST_F(AnimatorPlayback, TransitionsOnItsConditionAndCrossFades) {
    struct Case {
        const char* condition;
        void (*set)(Animator&);
    };
    const Case cases[] = {
        {R"({"parameter": "Go", "mode": "True"})", [](Animator& a) { a.SetBool("Go", true); }},
        {R"({"parameter": "Gear", "mode": "Equals", "value": 3})",
         [](Animator& a) { a.SetInteger("Gear", 3); }},
        {R"({"parameter": "Gear", "mode": "Greater", "value": 2})",
         [](Animator& a) { a.SetInteger("Gear", 3); }},
        {R"({"parameter": "Kick"})", [](Animator& a) { a.SetTrigger("Kick"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        // MakeActor starts an engine only when there is none, so dropping the old one gives each
        // case a new engine and scene. Pointers from the previous round are dead after this.
        engine.reset();
        const std::string name = "two " + std::to_string(&c - cases); // files are loaded once per name
        TwoStates(c.condition, name);
        Animator* animator = MakeActor(name);
        // Just short of both number conditions: 2 does not equal 3 and is not greater than 2. The
        // trigger and the bool stay unset in the meantime.
        animator->SetInteger("Gear", 2); // not yet
        Frame();
        Frame();
        EXPECT_EQ(animator->CurrentStateName(), "Zero");
        EXPECT_NEAR(BoneAngle(), 0.0f, 1e-4f);

        c.set(*animator);
        Frame(); // fires, and a quarter of the fade passes
        // The target counts as the current state as soon as the fade starts, not when it ends.
        EXPECT_EQ(animator->CurrentStateName(), "Ninety");
        EXPECT_TRUE(animator->IsInTransition());
        EXPECT_NEAR(BoneAngle(), 22.5f, 1e-3f);
        Frame(); // halfway
        EXPECT_NEAR(BoneAngle(), 45.0f, 1e-3f);
        // The third and fourth frames complete the 0.2 s fade.
        Frame();
        Frame();
        EXPECT_FALSE(animator->IsInTransition());
        EXPECT_NEAR(BoneAngle(), 90.0f, 1e-3f);
    }
}

TEST_F(AnimatorPlayback, TriggerIsConsumedByTheTransitionThatFiresOnce) {
    TwoStates(R"({"parameter": "Kick"})");
    Animator* animator = MakeActor("two");
    animator->SetTrigger("Back"); // no transition from Zero uses it: it waits
    Frame();
    EXPECT_TRUE(animator->IsTriggerSet("Back"));

    // Zero to Ninety fades for 0.2 s, yet the next frame already takes the way back: a transition
    // out of the new state may fire while the fade into it is still running.
    animator->SetTrigger("Kick");
    Frame();
    EXPECT_FALSE(animator->IsTriggerSet("Kick"));
    EXPECT_EQ(animator->CurrentStateName(), "Ninety");
    Frame(); // the waiting trigger now takes the way back, once
    EXPECT_EQ(animator->CurrentStateName(), "Zero");
    EXPECT_FALSE(animator->IsTriggerSet("Back"));
    // Had either trigger stayed set, the state would move again during these frames.
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(animator->CurrentStateName(), "Zero");
}

TEST_F(AnimatorPlayback, InterruptedCrossFadeContinuesFromTheShownPose) {
    HoldClip("Hold 0", 0.0f);
    HoldClip("Hold 90", 90.0f);
    HoldClip("Hold -90", -90.0f);
    // No default state is named, so play starts in A, the first one listed. The conditions give no
    // mode, and for these ints that means equality: Stage 1 leads to B and Stage 2 to C.
    Controller("three", R"({"parameters": [{"name": "Stage", "type": "Int"}],
        "layers": [{"name": "Base", "states": [{"name": "A", "clip": "Hold 0"}, {"name": "B", "clip": "Hold 90"},
                                               {"name": "C", "clip": "Hold -90"}],
            "transitions": [{"from": "Any State", "to": "B", "duration": 0.2, "conditions": [{"parameter": "Stage", "value": 1}]},
                            {"from": "Any State", "to": "C", "duration": 0.2, "conditions": [{"parameter": "Stage", "value": 2}]}]}]})");
    Animator* animator = MakeActor("three");
    Frame();
    animator->SetInteger("Stage", 1);
    Frame();
    Frame(); // halfway from A to B: 45 degrees shown
    EXPECT_NEAR(BoneAngle(), 45.0f, 1e-3f);
    animator->SetInteger("Stage", 2);
    Frame(); // a quarter of the way from the shown 45 to -90, not from B's 90
    EXPECT_EQ(animator->CurrentStateName(), "C");
    // The way from 45 to -90 is 135 degrees, and a quarter of it leaves 45 - 33.75 = 11.25.
    // Starting from B's 90 would give 45 instead.
    EXPECT_NEAR(BoneAngle(), 45.0f - 135.0f * 0.25f, 1e-3f);
    // Three of these frames finish the fade. The fourth runs with Stage still 2, when the
    // condition for C holds although C is already playing.
    for (int i = 0; i < 4; ++i)
        Frame();
    EXPECT_NEAR(BoneAngle(), -90.0f, 1e-3f);
    EXPECT_EQ(animator->CurrentStateName(), "C"); // an Any State transition does not restart its own state
}

TEST_F(AnimatorPlayback, ExitTimeLeavesAStateAfterItsClip) {
    // The clip does not loop, so it holds 60 degrees once its 0.5 s are over. The exit time below
    // is a share of the clip's length: 0.95 means 0.475 s.
    Write("animation/clips/Swing.json",
          R"({"length": 0.5, "bones": {"Model/Bone": {"rotation": [[0, [0, 0, 0]], [0.5, [60, 0, 0]]]}}})");
    HoldClip("Hold 90", 90.0f);
    Controller("once", R"({"layers": [{"name": "Base",
        "states": [{"name": "Swing", "clip": "Swing"}, {"name": "Rest", "clip": "Hold 90"}],
        "transitions": [{"from": "Swing", "to": "Rest", "exitTime": 0.95}]}]})");
    Animator* animator = MakeActor("once");
    for (int i = 0; i < 5; ++i)
        Frame(); // 0.25 s: halfway through the swing
    EXPECT_NEAR(BoneAngle(), 30.0f, 1e-3f);
    EXPECT_NEAR(animator->CurrentStateNormalizedTime(), 0.5f, 1e-5f);
    // The tenth frame brings the clock from 0.45 s to 0.5 s, past the exit time, but the state
    // does not change yet. Transitions are tested before the clock moves on, at 0.9 of the clip in
    // this frame, so the next frame is the first to see the exit time passed.
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(animator->CurrentStateName(), "Swing"); // at its end, held
    Frame();
    EXPECT_EQ(animator->CurrentStateName(), "Rest");
    // This transition has no duration, so the new pose shows in full in the frame it fires.
    EXPECT_NEAR(BoneAngle(), 90.0f, 1e-3f);
}

TEST_F(AnimatorPlayback, BlendTreeWeighsTheTwoMotionsAroundItsParameter) {
    HoldClip("Hold 0", 0.0f);
    HoldClip("Hold 90", 90.0f);
    HoldClip("Hold 30", 30.0f);
    // The thresholds are unevenly spaced on purpose: the weight must come from the distance
    // between the two neighbours, not from the parameter's fraction.
    Controller("blend", R"({"parameters": [{"name": "Lean", "type": "Float"}],
        "layers": [{"name": "Base", "states": [{"name": "Lean", "blend": {"parameter": "Lean", "motions": [
            {"threshold": 0, "clip": "Hold 0"}, {"threshold": 1, "clip": "Hold 90"}, {"threshold": 3, "clip": "Hold 30"}]}}]}]})");
    Animator* animator = MakeActor("blend");
    struct Case {
        float lean;
        float degrees;
    };
    // At 2.0 the parameter is (2 - 1) / (3 - 1) = half the way from 90 to 30 degrees, so 60. Below
    // the first threshold and above the last, the end motion plays alone.
    for (const Case& c : {Case{-1.0f, 0.0f}, Case{0.0f, 0.0f}, Case{0.5f, 45.0f}, Case{1.0f, 90.0f},
                          Case{2.0f, 60.0f}, Case{3.0f, 30.0f}, Case{5.0f, 30.0f}}) {
        SCOPED_TRACE(c.lean);
        animator->SetFloat("Lean", c.lean);
        // One frame is enough, as the blend follows the parameter at once with no smoothing.
        Frame();
        EXPECT_NEAR(BoneAngle(), c.degrees, 1e-3f);
    }
}

TEST_F(AnimatorPlayback, LayersCombineByWeight) {
    HoldClip("Hold 20", 20.0f);
    HoldClip("Hold 80", 80.0f);
    Controller("layers", R"({"layers": [
        {"name": "Base", "states": [{"name": "Base", "clip": "Hold 20"}]},
        {"name": "Over", "weight": 0, "states": [{"name": "Over", "clip": "Hold 80"}]},
        {"name": "Add", "blending": "Additive", "weight": 0, "states": [{"name": "Add", "clip": "Hold 20"}]}]})");
    Animator* animator = MakeActor("layers");
    // Weights are set by index, looked up here by name. Both layers start at weight 0 in the file,
    // so the base shows alone until the cases raise them.
    const int over = animator->GetLayerIndex("Over"), add = animator->GetLayerIndex("Add");
    struct Case {
        float over, add, degrees;
    };
    // An override layer moves the pose toward its own: half of the way from 20 to 80 is 50. An
    // additive layer adds its weighted rotation to what the layers before it produced: 20 + 20 =
    // 40, or 80 + 0.5 * 20 = 90. The cases run one after another on the same animator, so the pose
    // must be built anew each frame or the additions would pile up.
    for (const Case& c :
         {Case{0, 0, 20}, Case{1, 0, 80}, Case{0.5f, 0, 50}, Case{0, 1, 40}, Case{1, 0.5f, 90}}) {
        SCOPED_TRACE(testing::Message() << "override " << c.over << " additive " << c.add);
        animator->SetLayerWeight(over, c.over);
        animator->SetLayerWeight(add, c.add);
        Frame();
        EXPECT_NEAR(BoneAngle(), c.degrees, 1e-3f);
    }
    // A channel no clip animates keeps its bind value.
    test::ExpectNear(bone->transform().localPosition(), {0.0f, 0.5f, 0.0f});
}

TEST_F(AnimatorPlayback, OverrideSetSwapsThePlaceholdersClip) {
    HoldClip("Hold 30", 30.0f);
    HoldClip("Hold 70", 70.0f);
    // The test writes no clip file called "Player Trick A": the name serves as a placeholder that
    // the override set maps to a real clip.
    Controller("slot",
               R"({"layers": [{"name": "Base", "states": [{"name": "Trick", "clip": "Player Trick A"}]}]})");
    Animator* animator = MakeActor("slot");
    AnimatorOverrideController overrides;
    overrides.Set("Player Trick A", {"Hold 30"});
    animator->SetOverrideController(&overrides);
    Frame();
    EXPECT_NEAR(BoneAngle(), 30.0f, 1e-3f);
    // Changes the animator's own copy, not the local set handed over above. The state keeps
    // playing and picks up the new clip on the next frame.
    animator->overrides().Set("Player Trick A", {"Hold 70"});
    Frame();
    EXPECT_NEAR(BoneAngle(), 70.0f, 1e-3f);
}

TEST_F(AnimatorPlayback, DisabledAnimatorLeavesThePoseFrozen) {
    TwoStates(R"({"parameter": "Go"})");
    Animator* animator = MakeActor("two");
    animator->SetBool("Go", true);
    Frame();
    Frame();
    const glm::quat frozen = bone->transform().localRotation();
    animator->SetEnabled(false);
    // Ten frames last 0.5 s, longer than the whole fade, so the fade would be over by now if its
    // clock had kept running.
    for (int i = 0; i < 10; ++i)
        Frame();
    // Exact equality is right here, since nothing may write to the bone while the animator is
    // disabled.
    EXPECT_EQ(bone->transform().localRotation(), frozen);
    EXPECT_TRUE(animator->IsInTransition()); // its clocks stood still too
    animator->SetEnabled(true);
    Frame();
    // The fade resumes at its third quarter: 0.75 * 90 = 67.5.
    EXPECT_NEAR(BoneAngle(), 67.5f, 1e-3f);
}

TEST_F(AnimatorPlayback, FindsReplacedBonesAndWarnsOnceAboutMissingOnes) {
    // MakeActor builds no Tip, so this clip starts out with one track that has no bone to move.
    Write("animation/clips/Both.json", R"({"length": 1, "bones": {
        "Model/Bone": {"rotation": [40, 0, 0]}, "Model/Bone/Tip": {"position": [0, 2, 0]}}})");
    Controller("both", R"({"layers": [{"name": "Base", "states": [{"name": "Both", "clip": "Both"}]}]})");
    // Starts before the actor exists, so a warning given during setup would be counted as well.
    ScopedLogCapture log;
    MakeActor("both");
    Frame();
    Frame();
    EXPECT_NEAR(BoneAngle(), 40.0f, 1e-3f);
    EXPECT_EQ(log.entries().size(), 1u); // no Tip yet: said once

    // A new body in place of the old one (destroyed at the end of the frame).
    Destroy(model);
    // The old Model is still there until the end of the first frame, so for a while two children
    // share the name. The second frame below runs after the old one is gone.
    GameObject* body = GameObject::Create("Model");
    body->transform().SetParent(&actor->transform(), false);
    // BoneAngle reads through this pointer, so it has to be moved to the new bone before the old
    // one is destroyed.
    bone = GameObject::Create("Bone");
    bone->transform().SetParent(&body->transform(), false);
    GameObject* tip = GameObject::Create("Tip");
    tip->transform().SetParent(&bone->transform(), false);
    Frame();
    Frame();
    EXPECT_NEAR(BoneAngle(), 40.0f, 1e-3f);
    // The missing bone was warned about but its track was not dropped: it starts to work once a
    // Tip appears at its path.
    test::ExpectNear(tip->transform().localPosition(), {0.0f, 2.0f, 0.0f});
    // The actor itself must stay unrotated, so a bone that can't be found must not end up moving
    // the animator's own object.
    EXPECT_EQ(actor->transform().localRotation(), glm::quat(1, 0, 0, 0));
}

} // namespace
} // namespace kt
