// The settings page's switches and keys: the music switch muting and restoring the scene's music, the
// hardcore switch stored, read back and shown on the overlay, the reset chord in both key orders, and
// the frame-rate target.
#include "TestEngine.h"

#include "engine/audio/AudioSource.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"
#include "game/flow/HardcoreMode.h"
#include "game/flow/MusicSetting.h"
#include "game/flow/PersistentUtility.h"
#include "game/flow/PlayerPrefResetter.h"
#include "game/flow/TargetFramerateManager.h"

#include <gtest/gtest.h>

#include <optional>

namespace kt {
namespace {

class SettingsSwitches : public ::testing::Test {
protected:
    SettingsSwitches() {
        PersistentUtility::instance.Reset();
        PersistentUtility::musicDeactivated = false;
    }
    ~SettingsSwitches() override { PersistentUtility::musicDeactivated = false; }

    SettingsStore& settings() { return engine_.settings(); }
    void Frame() { engine_.Frame(0.02); }

    // A scene owner with its music at `volume` and its overlay, woken with the settings as they are.
    PersistentUtility& MakeOwner(float volume) {
        GameObject* object = GameObject::Create("Music");
        object->SetActive(false);
        music_ = object->AddComponent<AudioSource>();
        music_->volume = volume;
        overlay_ = GameObject::Create("Hardcore Overlay");
        auto* owner = object->AddComponent<PersistentUtility>();
        owner->musicSource = Ref<AudioSource>(music_);
        owner->hardcoreCanvas = Ref<GameObject>(overlay_);
        object->SetActive(true);
        return *owner;
    }
    // A switch component with its tick mark, enabled once the tick is set.
    template <class Switch> Switch& MakeSwitch() {
        GameObject* object = GameObject::Create("Switch");
        object->SetActive(false);
        tick_ = GameObject::Create("Check");
        auto* button = object->AddComponent<Switch>();
        button->check = Ref<GameObject>(tick_);
        object->SetActive(true);
        return *button;
    }

    Engine engine_{test::Options()};
    AudioSource* music_ = nullptr;
    GameObject* overlay_ = nullptr;
    GameObject* tick_ = nullptr;
};

// The tick means music on; each use stores the flipped key, mutes or gives back the volume the owner
// woke with, and leaves the playlist stopped for the rest of the run.
TEST_F(SettingsSwitches, MusicSwitchMutesAndRestores) {
    for (std::optional<int> stored : {std::optional<int>(), std::optional<int>(0), std::optional<int>(1)}) {
        SCOPED_TRACE(stored ? "MusicOff " + std::to_string(*stored) : "MusicOff absent");
        settings().DeleteAll();
        PersistentUtility::instance.Reset();
        PersistentUtility::musicDeactivated = false;
        if (stored) settings().SetInt("MusicOff", *stored);
        MakeOwner(0.6f);
        MusicSetting& button = MakeSwitch<MusicSetting>();
        const bool muted = stored.value_or(0) == 1;
        EXPECT_EQ(tick_->activeSelf(), !muted);
        EXPECT_EQ(music_->volume, muted ? 0.0f : 0.6f);

        for (int use = 0; use < 3; ++use) {
            button.Toggle();
            const bool nowMuted = (use % 2 == 0) != muted;
            EXPECT_EQ(settings().GetInt("MusicOff", -1), nowMuted ? 1 : 0);
            EXPECT_EQ(music_->volume, nowMuted ? 0.0f : 0.6f);
            EXPECT_EQ(tick_->activeSelf(), !nowMuted);
            EXPECT_TRUE(PersistentUtility::musicDeactivated);
        }
    }
}

// Hardcore is ticked only by exactly 1; any other value toggles to 1 when it was 0 and to 0 otherwise,
// and the overlay follows at once (any non-zero value shows it).
TEST_F(SettingsSwitches, HardcoreSwitchStoredAndRead) {
    struct Case {
        std::optional<int> stored;
        bool tickedBefore, overlayBefore;
        int storedAfter;
    };
    for (const Case& c : {Case{std::nullopt, false, false, 1}, Case{0, false, false, 1},
                          Case{1, true, true, 0}, Case{2, false, true, 0}}) {
        SCOPED_TRACE(c.stored ? "Hardcore " + std::to_string(*c.stored) : "Hardcore absent");
        settings().DeleteAll();
        PersistentUtility::instance.Reset();
        if (c.stored) settings().SetInt("Hardcore", *c.stored);
        MakeOwner(1.0f);
        HardcoreMode& button = MakeSwitch<HardcoreMode>();
        EXPECT_EQ(tick_->activeSelf(), c.tickedBefore);
        EXPECT_EQ(overlay_->activeSelf(), c.overlayBefore);

        button.Toggle();
        EXPECT_EQ(settings().GetInt("Hardcore", -1), c.storedAfter);
        EXPECT_EQ(tick_->activeSelf(), c.storedAfter == 1);
        EXPECT_EQ(overlay_->activeSelf(), c.storedAfter == 1);
        button.Toggle();
        EXPECT_EQ(settings().GetInt("Hardcore", -1), 1 - c.storedAfter);
    }
    // Without a scene owner the switch still stores and ticks.
    PersistentUtility::instance.Reset();
    settings().DeleteAll();
    HardcoreMode& lone = MakeSwitch<HardcoreMode>();
    lone.Toggle();
    EXPECT_EQ(settings().GetInt("Hardcore", 0), 1);
    EXPECT_TRUE(tick_->activeSelf());
}

// P held, then R pressed: every key goes, the log says so and build index 0 loads. The other order,
// or either key alone, leaves the store as it is.
TEST_F(SettingsSwitches, ResetChordOnlyPThenR) {
    struct Step {
        Key key;
        bool down;
    };
    struct Case {
        const char* name;
        std::vector<std::vector<Step>> frames;
        bool resets;
    };
    const std::vector<Case> cases = {
        {"P held, R pressed", {{{Key::P, true}}, {{Key::R, true}}}, true},
        {"both pressed in one frame", {{{Key::P, true}, {Key::R, true}}}, true},
        {"R held, P pressed", {{{Key::R, true}}, {{Key::P, true}}}, false},
        {"R pressed, released, then P", {{{Key::R, true}}, {{Key::R, false}}, {{Key::P, true}}}, false},
        {"R alone", {{{Key::R, true}}}, false},
        {"P alone", {{{Key::P, true}}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine(test::Options());
        engine.settings().SetInt("UnlockedLevels", 3);
        engine.settings().SetString("google_un", "someone");
        GameObject::Create("Resetter")->AddComponent<PlayerPrefResetter>();
        ScopedLogCapture log;
        for (const std::vector<Step>& frame : c.frames) {
            for (const Step& step : frame)
                engine.Service<InputSystem>().InjectKey(step.key, step.down);
            engine.Frame(0.02);
        }
        engine.Frame(0.02);
        EXPECT_EQ(engine.settings().HasKey("UnlockedLevels"), !c.resets);
        EXPECT_EQ(engine.settings().HasKey("google_un"), !c.resets);
        EXPECT_EQ(log.sink().Count("Player Prefs RESET."), c.resets ? 1 : 0);
        EXPECT_EQ(SceneManager::GetActiveSceneBuildIndex() == 0, c.resets);
    }
}

TEST_F(SettingsSwitches, FrameRateTargetSetOnWake) {
    engine_.targetFrameRate = 144;
    EXPECT_EQ(GameObject::Create("Default")->AddComponent<TargetFramerateManager>()->targetFPS, 60);
    EXPECT_EQ(engine_.targetFrameRate, 60);
    GameObject* object = GameObject::Create("Capped");
    object->SetActive(false);
    object->AddComponent<TargetFramerateManager>()->targetFPS = 30;
    EXPECT_EQ(engine_.targetFrameRate, 60) << "not before it wakes";
    object->SetActive(true);
    EXPECT_EQ(engine_.targetFrameRate, 30);
}

} // namespace
} // namespace kt
