// The ride's sounds and the music's reaction to it: which loops play in each state and which one-shot
// each change plays (the drop-in included), how the rolling and grinding loops follow the speed, the
// music slowing down on a crash and coming back for the next rider, riders bound once, and the pitch
// reset of scenes without a rider.
//
// The rider is the game's own template (content/templates/rider.json) with its audio wiring, and the
// music comes from the scene objects below: the same objects as the "Park" scene's music.
#include "game/skater/RiderTestWorld.h"

#include "ScratchFile.h"

#include "engine/audio/AudioSource.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/Tweens.h"
#include "game/flow/PersistentUtility.h"
#include "game/presentation/AudioSourceResetter.h"
#include "game/presentation/Boombox.h"
#include "game/presentation/PlayerAudioController.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <fstream>
#include <functional>

namespace kt::ridertest {
namespace {

// Added to the objects of a level scene.
constexpr const char* kLevelMusic = R"([
  { "name": "Music",
    "components": [
      { "type": "AudioSource", "fields": { "clip": "Music1", "group": "Music", "loop": true, "playOnAwake": true, "volume": 0.6 } },
      { "type": "PersistentUtility", "fields": { "musicSource": "Music", "hardcoreCanvas": "Hardcore Overlay" } },
      { "type": "Boombox" }
    ] },
  { "name": "Hardcore Overlay", "active": false }
])";

using Json = nlohmann::ordered_json;

// The game's rider template, audio wiring included.
const std::string& RiderTemplate() {
    static const std::string path = GameContent().contentDir + "/templates/rider.json";
    return path;
}

enum Loop { Rolling = 1, WheelSpin = 2, GrindLoop = 4 };

std::string LoopNames(int loops) {
    std::string s;
    if (loops & Rolling) s += "Rolling ";
    if (loops & WheelSpin) s += "WheelSpin ";
    if (loops & GrindLoop) s += "Grind ";
    return s.empty() ? "none" : s;
}

class RiderAudio : public RiderWorld {
protected:
    struct Sources {
        AudioSource* rolling = nullptr;
        AudioSource* wheelspin = nullptr;
        AudioSource* grind = nullptr;
        AudioSource* oneshot = nullptr;

        int Playing() const {
            return (rolling->isPlaying() ? Rolling : 0) | (wheelspin->isPlaying() ? WheelSpin : 0) |
                   (grind->isPlaying() ? GrindLoop : 0);
        }
        int Paused() const {
            return (rolling->isPaused() ? Rolling : 0) | (wheelspin->isPaused() ? WheelSpin : 0) |
                   (grind->isPaused() ? GrindLoop : 0);
        }
    };

    PMC* SpawnAudio(glm::vec3 position) {
        GameObject* object = Instantiate(TemplateRef{RiderTemplate()}, position, kIdentityRotation);
        if (!object) {
            ADD_FAILURE() << "the rider template with audio does not load";
            return nullptr;
        }
        PMC* rider = object->GetComponent<PMC>();
        audio = object->GetComponent<PlayerAudioController>();
        EXPECT_NE(audio, nullptr);
        src = {audio->rollingSource.Get(), audio->wheelspinSource.Get(), audio->grindSource.Get(),
               audio->oneshotSource.Get()};
        EXPECT_TRUE(src.rolling && src.wheelspin && src.grind && src.oneshot);
        events.Attach(*rider);
        return rider;
    }
    // As RiderIn: past its first tick, put into `state` and given `velocity`, events cleared.
    PMC* AudioRiderIn(State state, glm::vec3 position, glm::vec3 velocity = {}) {
        PMC* rider = SpawnAudio(position);
        Step();
        rider->SetState(state, "");
        rider->velocity = velocity;
        events.Clear();
        return rider;
    }
    // Steps while the rider stays in `state` (at most `limit` ticks), holding `input`.
    void RideWhile(PMC& rider, State state, const FrameInput& input = {}, int limit = 100) {
        for (int tick = 0; rider.state == state && tick < limit; ++tick)
            Step(input);
    }

    // ---- Riders about to change state -------------------------------------------------------------

    // On the deck, past its first tick: the next "Drop In" drops in.
    PMC* OnDeck() {
        PMC* rider = SpawnAudio({0, 3, 0});
        Step();
        return rider;
    }
    // Flying down onto level ground, travelling along its board.
    PMC* FallingOntoGround() {
        Plane();
        PMC* rider = AudioRiderIn(State::Airborne, {0, 0.3f, 0}, {0, -4, 3});
        rider->autoAlign = false;
        return rider;
    }
    PMC* OnGround() {
        Plane();
        return AudioRiderIn(State::Grounded, {0, 0, 0});
    }
    // Takes the ground away from under a grounded rider for one tick.
    void LiftOff(PMC& rider) {
        rider.transform().SetPosition({0, 3, 0});
        Step();
    }
    // Rolling along a rail that lies on the ground: holding "Grind" locks on within a few ticks.
    PMC* RollingTowardsRail() {
        Plane();
        Rail({0, 0, -5}, {0, 0, 5});
        return AudioRiderIn(State::Grounded, {0, 0, -3}, {0, 0, 4});
    }
    // An airborne rider whose empty trick input is steady, placed on a rail along +x at height 1 from
    // x -5 to 5, moving along it at 5 m/s: the next tick holding "Grind" starts the grind.
    PMC* OverRail(float x) {
        Rail({-5, 1, 0}, {5, 1, 0});
        PMC* rider = AudioRiderIn(State::Airborne, {x, 31, 0});
        rider->autoAlign = false;
        Steps(6);
        rider->transform().SetPosition({x, 1, 0});
        rider->velocity = {5, 0, 0};
        events.Clear();
        return rider;
    }
    PMC* GrindingRail(float x) {
        PMC* rider = OverRail(x);
        Step({.held = {"Grind"}});
        EXPECT_EQ(rider->state, State::Grinding);
        return rider;
    }
    // The clips of the one-shots played since the source's count was `before` ("?" for one already
    // dropped from the pending list).
    std::vector<std::string> OneShotsSince(unsigned before) const {
        const auto& pending = src.oneshot->pendingOneShots();
        const size_t n = src.oneshot->oneShotCount() - before;
        std::vector<std::string> names(n > pending.size() ? n - pending.size() : 0, "?");
        for (size_t i = pending.size() - std::min(n, pending.size()); i < pending.size(); ++i)
            names.push_back(pending[i].clip.name);
        return names;
    }

    PlayerAudioController* audio = nullptr;
    Sources src;
};

// Each change pauses or stops the loop of the state left, plays the one-shot of the state entered and
// starts its loop. The drop-in from the deck enters Airborne: the takeoff and the wheel spin.
TEST_F(RiderAudio, EachStateChangeSwapsTheLoopAndPlaysItsOneShot) {
    struct Case {
        const char* name;
        std::function<PMC*()> prepare;
        std::function<void(PMC&)> change;
        const char* stateChange;
        std::vector<std::string> oneShots;
        int playing;
        int paused;
    };
    const FrameInput grind{.held = {"Grind"}};
    auto crash = [](PMC& r) { r.SetState(State::Crashed, "Hit crash object."); };
    // clang-format off
    const Case cases[] = {
        {"drop-in", [this] { return OnDeck(); }, [this](PMC&) { Step({.pressedAndReleased = {"Drop In"}}); },
         "StateChange PreDrop>Airborne", {"TakeOff"}, WheelSpin, 0},
        {"landing", [this] { return FallingOntoGround(); }, [this](PMC& r) { RideWhile(r, State::Airborne); },
         "StateChange Airborne>Grounded", {"Land"}, Rolling, 0},
        {"leaving the ground", [this] { return OnGround(); }, [this](PMC& r) { LiftOff(r); },
         "StateChange Grounded>Airborne", {"TakeOff"}, WheelSpin, Rolling},
        {"grind from the ground", [this] { return RollingTowardsRail(); },
         [this, grind](PMC& r) { RideWhile(r, State::Grounded, grind, 20); },
         "StateChange Grounded>Grinding", {"TakeOff"}, GrindLoop, Rolling},
        {"grind from the air", [this] { return OverRail(0); }, [this, grind](PMC&) { Step(grind); },
         "StateChange Airborne>Grinding", {"TakeOff"}, GrindLoop, 0},
        {"off the rail's end", [this] { return GrindingRail(4); },
         [this, grind](PMC& r) { RideWhile(r, State::Grinding, grind); },
         "StateChange Grinding>Airborne", {"TakeOff"}, WheelSpin, GrindLoop},
        {"crash out of a grind", [this] { return GrindingRail(0); }, crash,
         "StateChange Grinding>Crashed", {"Crash"}, 0, GrindLoop},
        {"crash on the ground", [this] { return OnGround(); }, crash,
         "StateChange Grounded>Crashed", {"Crash"}, 0, Rolling},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewWorld();
        PMC* rider = c.prepare();
        ASSERT_NE(rider, nullptr);
        events.Clear();
        const unsigned before = src.oneshot->oneShotCount();
        c.change(*rider);
        ASSERT_FALSE(events.lines.empty());
        EXPECT_EQ(events.lines.back(), c.stateChange);
        EXPECT_EQ(OneShotsSince(before), c.oneShots);
        EXPECT_EQ(LoopNames(src.Playing()), LoopNames(c.playing));
        EXPECT_EQ(LoopNames(src.Paused()), LoopNames(c.paused));
        // A stopped wheel-spin loop is not merely paused.
        if (!(c.playing & WheelSpin)) {
            EXPECT_EQ(src.wheelspin->time(), 0.0);
        }
    }
}

// t = |velocity| / MaxSpeed clamped to 0..1 drives the rolling loop while grounded and the grinding
// loop while grinding; a tutorial's hold silences the rolling loop in any state; the wheel spin is never
// touched.
TEST_F(RiderAudio, LoopsFollowTheSpeedFraction) {
    constexpr float kUntouched = -1.0f;
    struct Case {
        State state;
        float speed;
        float maxSpeed;
        bool frozen;
        float rollPitch, rollVolume, grindPitch, grindVolume;
    };
    // Grinding volume: the template's curve from 0.35 at t = 0 to 1 at t = 1.
    const float grindHalf = AnimationCurve(std::vector<Keyframe>{{0, 0.35f}, {1, 1}}).Evaluate(0.5f);
    const float u = kUntouched;
    for (const Case& c : {
             Case{State::Grounded, 0, 12, false, 0.5f, 0, u, u},     // at rest
             Case{State::Grounded, 6, 12, false, 1.15f, 0.5f, u, u}, // half speed
             Case{State::Grounded, 12, 12, false, 1.8f, 1, u, u},    // top speed
             Case{State::Grounded, 30, 12, false, 1.8f, 1, u, u},    // beyond it
             Case{State::Grounded, 5, 0, false, 0.5f, 0, u, u},      // no top speed: t = 0, not NaN
             Case{State::Grounded, 12, 12, true, 1.8f, 0, u, u},     // held by a tutorial
             Case{State::Grinding, 0, 12, false, u, u, 0.5f, 0.35f}, // grinding at rest
             Case{State::Grinding, 6, 12, false, u, u, 0.9f, grindHalf},
             Case{State::Grinding, 24, 12, false, u, u, 1.3f, 1},
             Case{State::Grinding, 12, 12, true, u, 0, 1.3f, 1}, // held: rolling silent anyway
             Case{State::Airborne, 12, 12, false, u, u, u, u},
             Case{State::Crashed, 12, 12, true, u, 0, u, u},
         }) {
        SCOPED_TRACE(testing::Message() << Name(c.state) << " speed " << c.speed << " of " << c.maxSpeed
                                        << (c.frozen ? " frozen" : ""));
        NewWorld();
        PMC* rider = SpawnAudio({0, 50, 0});
        ASSERT_NE(rider, nullptr);
        // The mapping alone: the rider's state and motion are set, and one frame of the audio is run.
        rider->state = c.state;
        rider->velocity = glm::vec3(0.6f, 0, 0.8f) * c.speed;
        rider->pumpMaxSpeed = c.maxSpeed;
        rider->frozen = c.frozen;
        for (AudioSource* s : {src.rolling, src.wheelspin, src.grind}) {
            s->pitch = kUntouched;
            s->volume = kUntouched;
        }
        audio->Update();
        EXPECT_NEAR(src.rolling->pitch, c.rollPitch, 1e-6f);
        EXPECT_NEAR(src.rolling->volume, c.rollVolume, 1e-6f);
        EXPECT_NEAR(src.grind->pitch, c.grindPitch, 1e-6f);
        EXPECT_NEAR(src.grind->volume, c.grindVolume, 1e-6f);
        EXPECT_EQ(src.wheelspin->pitch, kUntouched);
        EXPECT_EQ(src.wheelspin->volume, kUntouched);
    }

    // In a running game the mapping is applied every frame, after the rider's tick.
    NewWorld();
    Plane();
    PMC* rider = AudioRiderIn(State::Grounded, {0, 0, 0}, {0, 0, 9});
    for (int frame = 0; frame < 3; ++frame) {
        Step();
        const float t = std::min(glm::length(rider->velocity) / 12.0f, 1.0f);
        EXPECT_NEAR(src.rolling->pitch, 0.5f + 1.3f * t, 1e-6f);
        EXPECT_NEAR(src.rolling->volume, t, 1e-6f);
    }
    EXPECT_TRUE(src.rolling->isPlaying());
}

// ---- The music ----------------------------------------------------------------------------------

class LevelMusic : public RiderAudio {
protected:
    const test::ScratchFile levelFile_{"kickturn-audio-level"};

    // A level: the music objects and a rider from the template, loaded as a scene; one frame run.
    PMC* LoadLevel(bool withMusic = true) {
        Json scene;
        scene["objects"] = withMusic ? Json::parse(kLevelMusic) : Json::array();
        scene["objects"].push_back(
            {{"template", RiderTemplate()}, {"name", "Rider"}, {"position", {0, 50, 0}}});
        const Status loaded = engine().scenes().LoadNow(levelFile_.Write(scene.dump(2)));
        EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.error().message);
        Step();
        PMC* rider = PMC::LatestInstance.Get();
        if (rider) events.Attach(*rider);
        return rider;
    }
    static AudioSource* Music() {
        PersistentUtility* owner = PersistentUtility::Live();
        return owner ? owner->musicSource.Get() : nullptr;
    }
    // Destroys the rider and spawns a new one, as a respawn does.
    PMC* Respawn(PMC& rider) {
        Destroy(&rider.gameObject());
        Step();
        PMC* next = SpawnAudio({0, 50, 0});
        return next;
    }
    // The music's pitch over `frames` frames, one per frame (after each).
    std::vector<float> PitchOver(int frames) {
        std::vector<float> pitches;
        for (int i = 0; i < frames; ++i) {
            Step();
            pitches.push_back(Music()->pitch);
        }
        return pitches;
    }
    void SetUp() override { PersistentUtility::musicDeactivated = false; }
};

// 1 while riding; down to 0.5 over one second after a crash; back to 1 over one second for the next
// rider. The pitch moves on every frame in between and reaches the end exactly at 1 s.
TEST_F(LevelMusic, SlowsDownOnACrashAndComesBackForTheNextRider) {
    PMC* rider = LoadLevel();
    ASSERT_NE(rider, nullptr);
    ASSERT_NE(Music(), nullptr);
    EXPECT_TRUE(Music()->isPlaying());
    EXPECT_EQ(Music()->pitch, 1.0f);
    EXPECT_EQ(PitchOver(10), std::vector<float>(10, 1.0f)) << "nothing changes the pitch at start";

    struct Leg {
        const char* name;
        std::function<void()> cause;
        float from, to;
    };
    for (const Leg& leg :
         {Leg{"crash", [&] { rider->SetState(State::Crashed, "Hit crash object."); }, 1.0f, 0.5f},
          Leg{"respawn", [&] { rider = Respawn(*rider); }, 0.5f, 1.0f}}) {
        SCOPED_TRACE(leg.name);
        leg.cause();
        const std::vector<float> pitch = PitchOver(50); // 1 s
        for (size_t i = 0; i + 1 < pitch.size(); ++i) {
            EXPECT_LT(std::min(leg.from, leg.to), pitch[i]) << "frame " << i;
            EXPECT_LT(pitch[i], std::max(leg.from, leg.to)) << "frame " << i;
        }
        EXPECT_EQ(pitch.back(), leg.to);
        EXPECT_FALSE(Tweens::IsTweening(*Music()));
    }
}

// A crash during the speed-up first snaps the pitch to 1 and slows down from there; a respawn during
// the slow-down first snaps it to 0.5.
TEST_F(LevelMusic, ANewChangeFirstCompletesTheRunningOne) {
    PMC* rider = LoadLevel();
    ASSERT_NE(rider, nullptr);
    rider->SetState(State::Crashed, "");
    PitchOver(25);
    rider = Respawn(*rider); // half-way down: snaps to 0.5, then up
    EXPECT_EQ(Music()->pitch, 0.5f);
    PitchOver(24);
    ASSERT_GT(Music()->pitch, 0.5f);
    ASSERT_LT(Music()->pitch, 1.0f);
    rider->SetState(State::Crashed, ""); // half-way up: snaps to 1, then down
    EXPECT_EQ(Music()->pitch, 1.0f);
    EXPECT_EQ(PitchOver(50).back(), 0.5f);
}

// A rider disabled and enabled again announces itself a second time; the boombox stays bound once, so
// its crash starts one slow-down (a second listener would complete the first tween and snap the pitch to
// 0.5 at once).
TEST_F(LevelMusic, ReEnabledRiderIsNotBoundTwice) {
    PMC* rider = LoadLevel();
    ASSERT_NE(rider, nullptr);
    const size_t listeners = rider->OnStateChange.ListenerCount();
    rider->gameObject().SetActive(false);
    rider->gameObject().SetActive(true);
    Step();
    EXPECT_EQ(rider->OnStateChange.ListenerCount(), listeners);
    PitchOver(50);
    rider->SetState(State::Crashed, "");
    EXPECT_EQ(Music()->pitch, 1.0f);
    const std::vector<float> pitch = PitchOver(25);
    EXPECT_GT(pitch.back(), 0.5f);
    EXPECT_LT(pitch.back(), 1.0f);
}

// Without a live settings owner (none in the scene, or the level's one being destroyed) the boombox
// and the pitch reset have no music to touch, and a crash and a respawn go by without a fault.
TEST_F(LevelMusic, NoLiveSettingsOwnerMeansNoMusicToTouch) {
    for (bool ownerDestroyed : {false, true}) {
        SCOPED_TRACE(ownerDestroyed ? "owner destroyed this frame" : "no owner in the scene");
        NewWorld();
        AudioSource* ownersMusic = nullptr;
        if (ownerDestroyed) {
            GameObject* music = GameObject::Create("Music");
            ownersMusic = music->AddComponent<AudioSource>();
            music->SetActive(false); // so that Awake runs once the fields are set
            music->AddComponent<PersistentUtility>()->musicSource = Ref<AudioSource>(ownersMusic);
            music->SetActive(true);
            ASSERT_NE(PersistentUtility::Live(), nullptr);
            Destroy(music); // gone at the end of the next frame; no longer live already
            EXPECT_EQ(PersistentUtility::Live(), nullptr);
        }
        GameObject* other = GameObject::Create("Other");
        AudioSource* unrelated = other->AddComponent<AudioSource>();
        unrelated->pitch = 0.7f;
        Boombox* boombox = other->AddComponent<Boombox>();
        other->AddComponent<AudioSourceResetter>();
        PMC* rider = SpawnAudio({0, 50, 0});
        Step();
        EXPECT_EQ(boombox->aSource.Get(), nullptr);
        rider->SetState(State::Crashed, "");
        Respawn(*rider);
        EXPECT_EQ(Tweens::RunningCount(), 0);
        Steps(60);
        EXPECT_EQ(unrelated->pitch, 0.7f);
    }
}

// A scene without a rider brings the music back to normal speed over one second when it starts.
TEST_F(LevelMusic, ResetterBringsTheMusicBackToSpeed) {
    GameObject* music = GameObject::Create("Music");
    AudioSource* source = music->AddComponent<AudioSource>();
    source->pitch = 0.5f;
    music->SetActive(false);
    music->AddComponent<PersistentUtility>()->musicSource = Ref<AudioSource>(source);
    music->AddComponent<AudioSourceResetter>();
    music->SetActive(true);
    // The tween starts in the frame of Start and ends 50 frames (1 s) later.
    const std::vector<float> pitch = PitchOver(51);
    EXPECT_EQ(pitch.front(), 0.5f);
    EXPECT_GT(pitch[1], 0.5f);
    EXPECT_LT(pitch[49], 1.0f);
    EXPECT_EQ(pitch.back(), 1.0f);
}

} // namespace
} // namespace kt::ridertest
