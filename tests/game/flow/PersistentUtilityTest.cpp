// The scene's settings owner: its wake-up with "MusicOff" and "Hardcore" set or absent, the first live
// instance winning over a second one in the scene, instances destroyed or left from an unloaded scene
// not counting as live, and the music and hardcore switches applied to the live instance.
#include "ScratchFile.h"
#include "TestEngine.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Transform.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/SettingsStore.h"
#include "game/flow/PersistentUtility.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <optional>

namespace kt {
namespace {

class SettingsOwner : public ::testing::Test {
protected:
    struct Owner {
        PersistentUtility* owner = nullptr;
        AudioSource* music = nullptr;
        GameObject* canvas = nullptr;
    };

    void SetUp() override {
        PersistentUtility::instance.Reset();
        PersistentUtility::musicDeactivated = false;
    }
    void NewEngine() {
        engine_.reset();
        engine_.emplace(test::Options());
        SetUp();
    }
    SettingsStore& settings() { return engine_->settings(); }
    static void Frame() { Engine::Current().Frame(0.02); }

    // Sets a key, or deletes it for nullopt.
    void Store(const char* key, std::optional<int> value) {
        if (value)
            settings().SetInt(key, *value);
        else
            settings().DeleteKey(key);
    }

    // A music object (source at `volume`) with its owner, and an overlay `canvasActive` at first; the
    // owner wakes once its fields are set, as it would when a scene loads.
    static Owner MakeOwner(float volume = 0.7f, bool canvasActive = true) {
        Owner o;
        o.canvas = GameObject::Create("Hardcore Overlay");
        o.canvas->SetActive(canvasActive);
        GameObject* object = GameObject::Create("Music");
        object->SetActive(false);
        o.music = object->AddComponent<AudioSource>();
        o.music->volume = volume;
        o.owner = object->AddComponent<PersistentUtility>();
        o.owner->musicSource = Ref<AudioSource>(o.music);
        o.owner->hardcoreCanvas = Ref<GameObject>(o.canvas);
        object->SetActive(true);
        return o;
    }

    std::optional<Engine> engine_{std::in_place, test::Options()};
};

TEST_F(SettingsOwner, WakeUpAppliesTheStoredSettings) {
    struct Case {
        std::optional<int> musicOff, hardcore;
        bool canvasBefore;
        float volume;
        bool deactivated;
        bool canvasAfter;
    };
    for (const Case& c : {
             Case{std::nullopt, std::nullopt, true, 0.7f, false, false}, // absent keys read as 0
             Case{0, 0, true, 0.7f, false, false}, Case{1, std::nullopt, true, 0.0f, true, false},
             Case{std::nullopt, 1, false, 0.7f, false, true},
             Case{2, -1, false, 0.0f, true, true}, // any non-zero value counts as set
         }) {
        SCOPED_TRACE(testing::Message()
                     << "MusicOff " << (c.musicOff ? std::to_string(*c.musicOff) : "absent") << ", Hardcore "
                     << (c.hardcore ? std::to_string(*c.hardcore) : "absent"));
        NewEngine();
        Store("MusicOff", c.musicOff);
        Store("Hardcore", c.hardcore);
        const Owner o = MakeOwner(0.7f, c.canvasBefore);
        EXPECT_EQ(PersistentUtility::Live(), o.owner);
        EXPECT_EQ(o.owner->initialMusicVolume, 0.7f) << "the volume before any muting";
        EXPECT_EQ(o.music->volume, c.volume);
        EXPECT_EQ(PersistentUtility::musicDeactivated, c.deactivated);
        EXPECT_EQ(o.canvas->activeSelf(), c.canvasAfter);
    }
}

// The first live instance stays; a second one in the scene destroys its own object. It still applies
// the settings to its own music source, and shows or hides the first instance's overlay, not its own.
TEST_F(SettingsOwner, SecondInstanceInTheSceneDestroysItself) {
    const Owner first = MakeOwner(0.7f, false);
    settings().SetInt("Hardcore", 1);
    settings().SetInt("MusicOff", 1);
    const Owner second = MakeOwner(0.4f, false);
    const Ref<PersistentUtility> secondRef(second.owner);

    EXPECT_EQ(PersistentUtility::instance.Get(), first.owner);
    EXPECT_TRUE(first.canvas->activeSelf());
    EXPECT_FALSE(second.canvas->activeSelf());
    EXPECT_EQ(second.owner->initialMusicVolume, 0.4f);
    EXPECT_EQ(second.music->volume, 0.0f);
    EXPECT_EQ(first.music->volume, 0.7f) << "the first one woke unmuted";
    Frame();
    EXPECT_FALSE(secondRef.IsAlive());
    EXPECT_EQ(PersistentUtility::Live(), first.owner);
}

// An instance that is gone, or going at the end of this frame, or left from a scene that has been
// unloaded, is not live: the next one to wake takes its place instead of destroying itself, and the
// switches meanwhile change nothing but the process-wide flag.
TEST_F(SettingsOwner, DestroyedOrUnloadedInstanceIsNotLive) {
    struct Case {
        const char* name;
        void (*lose)(GameObject& first);
    };
    for (const Case& c : {
             Case{"destroyed in this frame", [](GameObject& first) { Destroy(&first); }},
             Case{"destroyed in an earlier frame",
                  [](GameObject& first) {
                      Destroy(&first);
                      Frame();
                  }},
             Case{"its component destroyed",
                  [](GameObject& first) {
                      Destroy(first.GetComponent<PersistentUtility>());
                      Frame();
                  }},
             Case{"its parent destroyed in this frame",
                  [](GameObject& first) {
                      GameObject* parent = GameObject::Create("Parent");
                      first.transform().SetParent(&parent->transform());
                      Destroy(parent);
                  }},
         }) {
        SCOPED_TRACE(c.name);
        NewEngine();
        const Owner first = MakeOwner(0.7f, false);
        const Ref<AudioSource> firstMusic(first.music);
        c.lose(first.owner->gameObject());
        EXPECT_EQ(PersistentUtility::Live(), nullptr);

        settings().SetInt("MusicOff", 1);
        settings().SetInt("Hardcore", 1);
        PersistentUtility::ChangeHardcoreSetting();
        PersistentUtility::ChangeMusicSetting();
        EXPECT_TRUE(PersistentUtility::musicDeactivated);
        if (AudioSource* music = firstMusic.Get()) {
            EXPECT_EQ(music->volume, 0.7f);
        }
        EXPECT_FALSE(first.canvas->activeSelf());
        settings().DeleteAll();

        const Owner next = MakeOwner(0.5f, true);
        const Ref<PersistentUtility> nextRef(next.owner);
        EXPECT_EQ(PersistentUtility::Live(), next.owner);
        EXPECT_FALSE(next.canvas->activeSelf());
        Frame();
        EXPECT_TRUE(nextRef.IsAlive()) << "not taken for a duplicate";
    }

    // A scene switch destroys the old scene's owner; the new scene's own becomes the instance.
    NewEngine();
    const Owner old = MakeOwner();
    const test::ScratchFile scene("kickturn-owner", R"({"objects": [{"name": "Music", "components": [
        {"type": "AudioSource", "fields": {"volume": 0.3}},
        {"type": "PersistentUtility", "fields": {"musicSource": "Music"}}]}]})");
    ASSERT_TRUE(engine_->scenes().LoadNow(scene.path()).ok());
    PersistentUtility* loaded = PersistentUtility::Live();
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded, old.owner);
    EXPECT_EQ(loaded->initialMusicVolume, 0.3f);
    Frame();
    EXPECT_EQ(PersistentUtility::Live(), loaded);
}

// The music switch mutes the live instance's source or gives it back the volume it woke with, and
// from its first use the playlist stops rotating for good; the hardcore switch shows or hides the
// overlay at once.
TEST_F(SettingsOwner, SwitchesApplyToTheLiveInstanceAtOnce) {
    for (bool mutedAtStart : {false, true}) {
        SCOPED_TRACE(mutedAtStart ? "muted at start" : "playing at start");
        NewEngine();
        Store("MusicOff", mutedAtStart ? std::optional<int>(1) : std::nullopt);
        const Owner o = MakeOwner(0.7f, false);
        for (int musicOff : {1, 0, 1, 0}) {
            settings().SetInt("MusicOff", musicOff);
            PersistentUtility::ChangeMusicSetting();
            EXPECT_EQ(o.music->volume, musicOff ? 0.0f : 0.7f);
            EXPECT_TRUE(PersistentUtility::musicDeactivated);
        }
        for (int hardcore : {1, 0}) {
            settings().SetInt("Hardcore", hardcore);
            PersistentUtility::ChangeHardcoreSetting();
            EXPECT_EQ(o.canvas->activeSelf(), hardcore == 1);
        }
    }
}

} // namespace
} // namespace kt
