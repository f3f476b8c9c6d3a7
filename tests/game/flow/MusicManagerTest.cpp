// The music playlist: a change every switchTime (fade out over 10 s of game time, 10 s of real-time
// silence, the next clip wrapping round), a playlist that never rotates once the music switch has been
// used or when it is empty, and music stopped at start while muted.
#include "TestEngine.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/services/SettingsStore.h"
#include "game/flow/MusicManager.h"
#include "game/flow/MusicSetting.h"
#include "game/flow/PersistentUtility.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kt {
namespace {

constexpr double kDt = 0.1;

class Playlist : public ::testing::Test {
protected:
    Playlist() { PersistentUtility::musicDeactivated = false; }
    ~Playlist() override { PersistentUtility::musicDeactivated = false; }

    // A playing source and its playlist manager over `names`, changing every `switchTime` seconds.
    MusicManager& Make(std::vector<std::string> names, float switchTime = 5.0f) {
        GameObject* object = GameObject::Create("Music");
        object->SetActive(false);
        source_ = object->AddComponent<AudioSource>();
        source_->volume = 0.8f;
        source_->loop = true;
        source_->clip = AudioClipRef{names.empty() ? "" : names[0]};
        auto* manager = object->AddComponent<MusicManager>();
        manager->music = Ref<AudioSource>(source_);
        manager->target = Ref<AudioSource>(source_);
        manager->switchTime = switchTime;
        for (std::string& name : names)
            manager->clips.push_back(AudioClipRef{std::move(name)});
        object->SetActive(true);
        source_->Play();
        return *manager;
    }
    void Run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5); ++i)
            engine_.Frame(kDt);
    }

    Engine engine_{test::Options()};
    AudioSource* source_ = nullptr;
};

// Times below are real seconds. switchTime 5 s: each change starts 5 s after the track started, fades over 10
// s while the old clip plays, puts the next clip on (wrapping) at the volume noted at start, and plays it 10
// s later. A one-clip playlist replays its clip the same way. At half speed the play and the fade take twice
// as long and the silence does not.
TEST_F(Playlist, ChangesFadeWaitAndWrap) {
    struct Case {
        std::vector<std::string> clips;
        std::vector<std::string> played; // the clip after each of three changes
        double timeScale = 1.0;
    };
    for (const Case& c : {Case{{"Music1", "Music2"}, {"Music2", "Music1", "Music2"}},
                          Case{{"Music1"}, {"Music1", "Music1", "Music1"}},
                          Case{{"Music1", "Music2"}, {"Music2", "Music1", "Music2"}, 0.5}}) {
        SCOPED_TRACE(testing::Message() << c.clips.size() << " clips, time scale " << c.timeScale);
        Time::SetTimeScale(c.timeScale);
        MusicManager& m = Make(c.clips);
        struct Change {
            double begin = -1, stopped = -1, played = -1;
            std::string clip{};
            float midFadeVolume = -1;
        };
        std::vector<Change> changes;
        double lastPlay = 0.0; // the first track started with the scene
        bool wasTransition = false, wasPlaying = true;
        for (int frame = 1; frame <= 1200 && (changes.size() < c.played.size() || changes.back().played < 0);
             ++frame) {
            engine_.Frame(kDt);
            const double now = frame * kDt;
            if (m.inTransition && !wasTransition) changes.push_back(Change{.begin = now, .clip = {}});
            if (!changes.empty()) {
                Change& last = changes.back();
                if (last.midFadeVolume < 0 && now >= last.begin + 5.0) last.midFadeVolume = source_->volume;
                if (wasPlaying && !source_->isPlaying()) {
                    last.stopped = now;
                    last.clip = source_->clip.name;
                    EXPECT_EQ(source_->volume, 0.8f) << "back at its volume, silent until it plays";
                }
                if (!wasPlaying && source_->isPlaying()) {
                    last.played = now;
                    EXPECT_FALSE(m.inTransition);
                }
            }
            wasTransition = m.inTransition;
            wasPlaying = source_->isPlaying();
        }
        EXPECT_EQ(m.initialVolume, 0.8f);
        ASSERT_EQ(changes.size(), c.played.size());
        for (size_t i = 0; i < c.played.size(); ++i) {
            SCOPED_TRACE(i);
            const Change& change = changes[i];
            EXPECT_NEAR(change.begin - lastPlay, 5.0 / c.timeScale, kDt + 1e-6);
            EXPECT_GT(change.midFadeVolume, 0.0f);
            EXPECT_LT(change.midFadeVolume, 0.8f);
            EXPECT_NEAR(change.stopped - change.begin, 10.0 / c.timeScale, kDt + 1e-6)
                << "the fade, on game time";
            EXPECT_NEAR(change.played - change.stopped, 10.0, kDt + 1e-6) << "the silence, on real time";
            EXPECT_EQ(change.clip, c.played[i]);
            lastPlay = change.played;
        }
        Destroy(&m.gameObject());
        engine_.Frame(kDt);
    }
}

// Once the music switch has been used the playlist stays put for the rest of the run; an empty
// playlist never rotates (nor reads a clip out of range).
TEST_F(Playlist, StoppedRotation) {
    struct Case {
        const char* name;
        std::vector<std::string> clips;
        bool useSwitch;
    };
    for (const Case& c :
         {Case{"switch used", {"Music1", "Music2"}, true}, Case{"empty playlist", {}, false}}) {
        SCOPED_TRACE(c.name);
        PersistentUtility::musicDeactivated = false;
        MusicManager& m = Make(c.clips, 1.0f);
        engine_.Frame(kDt);
        if (c.useSwitch) {
            GameObject::Create("Switch")->AddComponent<MusicSetting>()->Toggle(); // mute
            GameObject::Create("Switch")->AddComponent<MusicSetting>()->Toggle(); // and back on
        }
        Run(60.0);
        EXPECT_FALSE(m.inTransition);
        EXPECT_EQ(m.index, 0);
        EXPECT_TRUE(source_->isPlaying());
        EXPECT_EQ(source_->volume, 0.8f);
        Destroy(&m.gameObject());
        engine_.Frame(kDt);
    }
}

// Muted at start, `music` is stopped (and stays so when unmuted). Muted during a change, the new clip
// comes in silent instead of at the volume the change restores.
TEST_F(Playlist, MutedMusic) {
    engine_.settings().SetInt("MusicOff", 1);
    MusicManager& muted = Make({"Music1", "Music2"});
    engine_.Frame(kDt);
    EXPECT_FALSE(source_->isPlaying());
    engine_.settings().SetInt("MusicOff", 0);
    PersistentUtility::ChangeMusicSetting();
    Run(1.0);
    EXPECT_FALSE(source_->isPlaying());
    Destroy(&muted.gameObject());
    engine_.Frame(kDt);

    engine_.settings().DeleteAll();
    PersistentUtility::musicDeactivated = false;
    MusicManager& m = Make({"Music1", "Music2"});
    Run(6.0);
    ASSERT_TRUE(m.inTransition);
    engine_.settings().SetInt("MusicOff", 1);
    Run(20.0);
    EXPECT_EQ(source_->clip.name, "Music2");
    EXPECT_TRUE(source_->isPlaying());
    EXPECT_EQ(source_->volume, 0.0f);
}

} // namespace
} // namespace kt
