/*
 * Checks what assets, animators and audio sources remember, without judging any pose or sound.
 * Assets are loaded through a record type declared here, which ties JSON fields to members and a
 * folder name to the type. The animator test sets and reads parameters, triggers and clip
 * overrides directly, with no controller and no frames run. The audio test steps the engine by
 * fixed frame times, so the play position can be computed exactly.
 */
#include "TestEngine.h"

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Asset.h"
#include "engine/scene/Reflect.h"
#include "engine/services/Log.h"

#include <gtest/gtest.h>

namespace kt {

struct AssetDemo {
    std::string label;
    std::map<std::string, AnimationClipRef> clips;
};
// The names given here are the JSON keys, and they also appear in load errors, as "field 'label'"
// in the test below.
KT_RECORD(AssetDemo) {
    t.Field("label", &AssetDemo::label);
    t.Field("clips", &AssetDemo::clips);
}
KT_ASSET_FOLDER(AssetDemo, "assetdemo")

namespace {

class AnimationState : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so each starts with its own engine.
    Engine engine{test::Options()};
};

TEST_F(AnimationState, AssetsLoadOnceAndReportTheirErrors) {
    auto first = LoadAsset<AssetDemo>("pair");
    ASSERT_TRUE(first) << first.error().message;
    EXPECT_EQ(first.value()->label, "a pair");
    EXPECT_EQ(first.value()->clips.at("Grab_Placeholder").name, "melon");
    auto second = LoadAsset<AssetDemo>("pair");
    // The same pointer, not just equal content: a second request shares the loaded asset.
    EXPECT_EQ(first.value().get(), second.value().get());

    auto broken = LoadAsset<AssetDemo>("broken");
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().message,
              "data/assetdemo/broken.json:2: field 'label': expected a string, got a number");
    EXPECT_FALSE(LoadAsset<AssetDemo>("missing"));
}

TEST_F(AnimationState, AnimatorKeepsDeclaredParametersByType) {
    Animator* animator = GameObject::Create("rider")->AddComponent<Animator>();
    animator->parameters = {{"State", AnimatorParameter::Type::Int},
                            {"Compression", AnimatorParameter::Type::Float},
                            {"Grounded", AnimatorParameter::Type::Bool, 0, 0, true},
                            {"Land", AnimatorParameter::Type::Trigger}};
    // The parameters were assigned straight to the member after the component was added, so the
    // test calls this itself before using them.
    animator->OnValidate();
    ScopedLogCapture log;
    animator->SetInteger("State", 2);
    animator->SetFloat("Compression", 0.5f);
    animator->SetTrigger("Land");
    animator->SetFloat("State", 1.0f); // wrong type: warned once, ignored
    animator->SetFloat("State", 1.0f);
    EXPECT_EQ(animator->GetInteger("State"), 2);
    EXPECT_FLOAT_EQ(animator->GetFloat("Compression"), 0.5f);
    // Never set in this test: the true comes from the last value of its declaration.
    EXPECT_TRUE(animator->GetBool("Grounded"));
    EXPECT_TRUE(animator->ConsumeTrigger("Land"));
    // Consuming reads and clears the trigger in one step, so the second call finds nothing.
    EXPECT_FALSE(animator->ConsumeTrigger("Land"));
    EXPECT_EQ(log.entries().size(), 1u);

    AnimatorOverrideController shared;
    shared.Set("Grab_Placeholder", {"melon"});
    animator->SetOverrideController(&shared);
    animator->overrides().Set("Grab_Placeholder", {"indy"}); // the animator's copy, not the asset
    EXPECT_EQ(shared.Get("Grab_Placeholder").name, "melon");
    EXPECT_EQ(animator->overrides().Get("Grab_Placeholder").name, "indy");
    // A name with no override comes back unchanged, so a lookup needs no check of its own.
    EXPECT_EQ(animator->overrides().Get("Other").name, "Other");
}

TEST_F(AnimationState, AudioSourceKeepsItsStateWithoutOutput) {
    GameObject* object = GameObject::Create("board");
    AudioSource* source = object->AddComponent<AudioSource>();
    source->clip = {"roll"};
    source->loop = true;
    source->Play();
    engine.RunFrames(5, 0.02);
    EXPECT_TRUE(source->isPlaying());
    // Five frames of 0.02 s put the clip at 0.1 s.
    EXPECT_NEAR(source->time(), 0.1, 1e-9);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    source->UnPause();
    source->PlayOneShot({"land"}, 0.5f);
    EXPECT_EQ(source->oneShotCount(), 1u);
    object->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    source->Play(); // an inactive source does not start
    EXPECT_FALSE(source->isPlaying());
}

} // namespace
} // namespace kt
