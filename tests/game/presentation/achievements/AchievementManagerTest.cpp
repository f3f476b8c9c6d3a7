// The achievement manager against the real statistics client and the in-memory local service: crash
// counts and their notices, grind records and the slide unlocks, landed spins by scene, and the held
// events, the waiting score and the first rider of a scene.
#include "game/presentation/achievements/SteamAchievementManager.h"

#include "engine/core/Find.h"
#include "engine/core/UserStatsReplies.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/LocalStatsService.h"
#include "engine/services/UserStats.h"
#include "game/presentation/achievements/AchievementCatalog.h"

#include "game/skater/RiderTestWorld.h"

#include <string>
#include <vector>

namespace kt::ridertest {
namespace {

using Changes = std::vector<std::string>;

// Runs the achievement manager in a rider world and compares what the statistics client announces,
// written as short text lines, with the exact list expected. Fresh builds a world, seeds an
// in-memory service, hands it to the client and starts recording. Make or a loaded scene supplies
// the manager, and Synced steps the world until the manager has its stored values and its
// leaderboard. A test then raises an event and compares the recorded lines in order. Each Fresh
// replaces the service and empties the list, so pointers from an earlier world must not be kept.
class AchievementManager : public RiderWorld {
protected:
    AchievementManager() { Fresh(); }

    // A new world whose service already holds `seed` (run on the service, then stored).
    void Fresh(const std::function<void(LocalStatsService&)>& seed = {}) {
        NewWorld();
        auto service = LocalStatsService::OpenInMemory(
            AchievementCatalog::Load(KICKTURN_CONTENT_DIR "/achievements.json", "achievements.json")
                .value()
                .Declaration(),
            [] { return int64_t{1700000000}; });
        // Taken before the move below gives the service to the client; from then on this pointer
        // only borrows it.
        local = service.get();
        // The seed writes straight to the service, before the client has it, so the manager meets
        // these values as stored ones.
        if (seed) {
            seed(*local);
            local->Store();
        }
        stats = &engine().Service<UserStatsReplies>().stats();
        stats->Install(std::move(service));
        changes.clear();
        // Added last, so that installing the service leaves no lines in the list a test compares.
        stats->onChange.AddListener([this](const UserStatChange& c) { changes.push_back(Line(c)); });
    }
    static std::string Line(const UserStatChange& c) {
        switch (c.op) {
        case UserStatChange::Op::Set:
            return "Set " + c.name + " " + (c.isFloat ? Fmt(c.floatValue) : std::to_string(c.intValue));
        case UserStatChange::Op::Progress:
            return "Progress " + c.name + " " + std::to_string(c.intValue) + "/" + std::to_string(c.maximum);
        case UserStatChange::Op::Unlock: return "Unlock " + c.name;
        case UserStatChange::Op::Store: return "Store";
        case UserStatChange::Op::Upload: return "Upload " + c.name + " " + std::to_string(c.intValue);
        }
        return "?";
    }
    SteamAchievementManager* Make() {
        return GameObject::Create("Achievements")->AddComponent<SteamAchievementManager>();
    }
    // Start and the request, the stats reply and its sync, the leaderboard lookup's reply.
    SteamAchievementManager* Synced(SteamAchievementManager* m = nullptr) {
        if (!m) m = Make();
        Steps(3);
        // Drops whatever was announced during start and sync, so a test sees only the results of
        // its own event.
        changes.clear();
        return m;
    }
    bool Unlocked(const char* id) const {
        bool unlocked = false;
        local->GetAchievement(id, unlocked);
        return unlocked;
    }

    UserStats* stats = nullptr;
    LocalStatsService* local = nullptr;
    Changes changes;
};

TEST_F(AchievementManager, CrashesCountAndShowProgressOnlyAtTheStepsThenUnlockAtTheHundredth) {
    struct Case {
        int stored;
        bool unlocked;
        Changes expected;
    };
    // The stored count is the one before the crash: 9 becomes 10, a step with a notice, while 10
    // becomes 11 and is only stored. At 100 the unlock takes the place of the progress notice, and
    // with the achievement already held, 101 is just counted.
    const Case cases[] = {
        {9, false, {"Set CRASHES 10", "Progress LOOK_NOHANDS 10/100", "Store"}},
        {10, false, {"Set CRASHES 11", "Store"}},
        {74, false, {"Set CRASHES 75", "Progress LOOK_NOHANDS 75/100", "Store"}},
        {99, false, {"Set CRASHES 100", "Unlock LOOK_NOHANDS", "Store"}},
        {100, true, {"Set CRASHES 101", "Store"}},
    };
    for (const Case& c : cases) {
        Fresh([&](LocalStatsService& s) {
            s.SetInt("CRASHES", c.stored);
            if (c.unlocked) s.SetAchievement("LOOK_NOHANDS");
        });
        SteamAchievementManager* m = Synced();
        m->TriggerCrash();
        EXPECT_EQ(changes, c.expected) << "after " << c.stored << " stored crashes";
        // Read from the service itself, as the recorded lines show only what the client announced.
        int stored = 0;
        local->GetInt("CRASHES", stored);
        EXPECT_EQ(stored, c.stored + 1);
    }
}

TEST_F(AchievementManager, GrindsRoundToCentimetresRaiseTheRecordAndUnlockSlidesWithOneStore) {
    struct Case {
        float storedRecord;
        bool allSlides;
        float distance;
        Changes expected;
    };
    // Rounding decides both record and unlock: 9.996 m becomes 1000 cm, so the record is 10 and
    // SLIDE_10 unlocks, while 9.994 m becomes 999 cm and falls short. 26.004 m rounds to 2600 cm,
    // equal to the stored 26, and so is no new record.
    const Case cases[] = {
        {0.0f, false, 9.996f, {"Set GRIND 10", "Upload Longest Boardslide 1000", "Unlock SLIDE_10", "Store"}},
        {0.0f, false, 9.994f, {"Set GRIND 9.99", "Upload Longest Boardslide 999", "Store"}},
        {0.0f,
         false,
         26.0f,
         {"Set GRIND 26", "Upload Longest Boardslide 2600", "Unlock SLIDE_10", "Unlock SLIDE_18",
          "Unlock SLIDE_25", "Store"}},
        // Not longer than the record (after rounding), every slide already unlocked: nothing is sent.
        {26.0f, true, 26.004f, {}},
        {26.0f, true, 12.0f, {}},
    };
    for (const Case& c : cases) {
        Fresh([&](LocalStatsService& s) {
            s.SetFloat("GRIND", c.storedRecord);
            if (c.allSlides)
                for (const char* id : {"SLIDE_10", "SLIDE_18", "SLIDE_25"})
                    s.SetAchievement(id);
        });
        Synced()->OnGrindComplete(c.distance);
        EXPECT_EQ(changes, c.expected) << "a grind of " << c.distance << " m";
    }
    // The last case uploaded nothing to its new service, so the seeded GRIND value alone must not
    // count as a board score.
    int best = 0;
    EXPECT_FALSE(local->BestScore("Longest Boardslide", best)) << "the last world had no record";
}

TEST_F(AchievementManager, LandedSpinsUnlockByRotationAndTheMegaRampSceneLeavesOutTheNoMegaRampOnes) {
    struct Case {
        const char* scene; // loaded from the game's content; each carries its manager
        int rotation;
        Changes expected;
    };
    // A spin unlocks the achievement of its own rotation, not the smaller ones too: 1260 gives
    // AIR_1260 alone, and 1440, which has none, gives nothing. Park leaves out the NOMR pair, so
    // 900 there gives one unlock where VertPark gives two.
    const Case cases[] = {
        {"Plaza", 180, {}},
        {"Plaza", 1440, {}},
        {"Plaza", 0, {}},
        {"Plaza", 360, {"Unlock AIR_360", "Store"}},
        {"Plaza", 1260, {"Unlock AIR_1260", "Store"}},
        {"Park", 900, {"Unlock AIR_900", "Store"}},
        {"Park", 1080, {"Unlock AIR_1080", "Store"}},
        {"VertPark", 900, {"Unlock AIR_900", "Unlock NOMR_AIR_900", "Store"}},
    };
    for (const Case& c : cases) {
        Fresh();
        ASSERT_TRUE(engine().scenes().LoadNow(c.scene).ok()) << c.scene;
        // The scene's own manager is used instead of Make, because the outcome depends on the
        // scene it came with.
        SteamAchievementManager* m = FindObjectOfType<SteamAchievementManager>();
        ASSERT_NE(m, nullptr) << c.scene << " has its manager";
        Synced(m);
        m->OnAirComplete(c.rotation, 2.0f);
        EXPECT_EQ(changes, c.expected) << c.rotation << " in " << c.scene;
    }

    // A 900 on the mega ramp, then one elsewhere: the second unlocks only what the first left out.
    Fresh();
    ASSERT_TRUE(engine().scenes().LoadNow("Park").ok());
    Synced(FindObjectOfType<SteamAchievementManager>())->OnAirComplete(900, 0.0f);
    // No Fresh between the two scenes: AIR_900 must still be unlocked from Park for the second
    // landing to add only NOMR_AIR_900.
    ASSERT_TRUE(engine().scenes().LoadNow("Plaza").ok());
    Synced(FindObjectOfType<SteamAchievementManager>())->OnAirComplete(900, 0.0f);
    EXPECT_EQ(changes, (Changes{"Unlock NOMR_AIR_900", "Store"}));
}

TEST_F(AchievementManager, EventsBeforeTheFirstSyncAreAppliedAfterItOnTheStoredValues) {
    Fresh([](LocalStatsService& s) {
        s.SetInt("CRASHES", 40);
        s.SetFloat("GRIND", 12.5f);
    });
    // Synced would step past the sync, so the manager is made and stepped by hand.
    SteamAchievementManager* m = Make();
    Step(); // started, stats requested; the reply comes with the next frame
    m->TriggerCrash();
    m->OnGrindComplete(11.0f);
    EXPECT_EQ(changes, Changes{}) << "nothing goes out from unfilled mirrors";
    Step();
    // The held crash is added to the stored 40, giving 41. The 11 m grind stays under the 12.5
    // record, so GRIND is not set, yet it passes 10 m and unlocks SLIDE_10. Each held event ends
    // with its own store.
    EXPECT_EQ(changes, (Changes{"Set CRASHES 41", "Store", "Unlock SLIDE_10", "Store"}));
    int crashes = 0;
    float record = 0.0f;
    local->GetInt("CRASHES", crashes);
    local->GetFloat("GRIND", record);
    EXPECT_EQ(crashes, 41);
    EXPECT_EQ(record, 12.5f);
}

TEST_F(AchievementManager, AScoreWaitsForTheLeaderboardAndTheBestGoesUpWhenItIsFound) {
    SteamAchievementManager* m = Make();
    Steps(2); // synced; the lookup's reply is still queued
    changes.clear();
    m->OnGrindComplete(14.0f);
    m->OnGrindComplete(15.5f);
    // Records and unlocks do not wait for the leaderboard; only the upload lines are absent.
    EXPECT_EQ(changes, (Changes{"Set GRIND 14", "Unlock SLIDE_10", "Store", "Set GRIND 15.5", "Store"}));
    changes.clear();
    Step();
    // One upload for two waiting grinds: the better one, 15.5 m, as 1550 cm.
    EXPECT_EQ(changes, (Changes{"Upload Longest Boardslide 1550"}));
    int best = 0;
    ASSERT_TRUE(local->BestScore("Longest Boardslide", best));
    EXPECT_EQ(best, 1550);
    EXPECT_NE(m->boardslideLeaderboard, 0u);
}

TEST_F(AchievementManager, TheRiderThereBeforeTheManagerStartsIsFollowedOnce) {
    PMC* rider = RiderIn(State::Grounded, {0.0f, 0.5f, 0.0f});
    SteamAchievementManager* m = Synced();
    EXPECT_EQ(m->currentPlayer.Get(), rider);
    // A second subscription to the same rider would count the crash below twice.
    m->OnPlayerChange(rider); // announced again (a tutorial re-enables its rider)
    // The crash comes from the rider's state change, not from TriggerCrash, which proves that the
    // manager listens to a rider it was never told about at its start.
    rider->SetState(State::Crashed, "test");
    EXPECT_EQ(changes, (Changes{"Set CRASHES 1", "Store"}));
}

} // namespace
} // namespace kt::ridertest
