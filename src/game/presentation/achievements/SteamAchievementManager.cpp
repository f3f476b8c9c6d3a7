/*
 * Turns what riders do into statistics, achievements and leaderboard scores. A handler compares an
 * event with the mirror fields, writes only the difference to the client and asks for a store; the
 * stored reply requests the stats again, and the received reply runs SyncStats, which refills the
 * mirrors. The first sync also opens the gate in Ready and replays what it held. The leaderboard
 * handle arrives separately, through a lookup that each sync starts, and UploadBest cannot send
 * without it.
 */
#include "game/presentation/achievements/SteamAchievementManager.h"

#include "engine/core/EngineContext.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/UserStats.h"

#include <cmath>

namespace kt {

namespace {

constexpr const char* kCrashes = "CRASHES";
constexpr const char* kGrind = "GRIND";
constexpr const char* kLeaderboard = "Longest Boardslide";
constexpr const char* kNoHands = "LOOK_NOHANDS";

// Exact matches give one notice per step, because the count rises by one per crash.
bool IsNoHandsStep(int crashes) { return crashes == 10 || crashes == 25 || crashes == 50 || crashes == 75; }

} // namespace

// 12.346 m becomes 1235 and then 12.35. Records and thresholds are compared after this rounding,
// so 9.996 m counts as 10 m.
float SteamAchievementManager::ToCentimetres(float metres) {
    // nearbyint rounds halves to the even number in the default rounding mode.
    return static_cast<float>(std::nearbyint(static_cast<double>(metres) * 100.0) / 100.0);
}

int SteamAchievementManager::CentimetreScore(float metres) {
    // Rounded, not truncated: 0.29 as a float lies just below 0.29, and truncation would score 28.
    return static_cast<int>(std::nearbyint(static_cast<double>(metres) * 100.0));
}

// Asked afresh on each use, so a client that becomes initialised later is picked up; callers must
// handle null.
UserStats* SteamAchievementManager::Client() const {
    UserStats& stats = EngineContext::Current().Service<UserStats>();
    return stats.Initialised() ? &stats : nullptr;
}

void SteamAchievementManager::Start() {
    PlayerMainController::OnNewController().AddListener(this, &SteamAchievementManager::OnPlayerChange);
    // The first rider of the scene may have announced itself before this component started.
    if (PlayerMainController* latest = PlayerMainController::LatestInstance.Get()) OnPlayerChange(latest);

    // The client outlives the scene: the listeners go quiet with this manager.
    UserStats& stats = EngineContext::Current().Service<UserStats>();
    // The listeners below use `this` directly, so they rely on this check, which holds a Ref and
    // not a bare pointer.
    const auto alive = [self = Ref<SteamAchievementManager>(this)] { return self.IsAlive(); };
    stats.onStatsReceived.AddListener(alive, [this](const StatsReceived& r) { OnStatsRecieved(r); });
    stats.onStatsStored.AddListener(alive, [this](const StatsStored& r) { OnStatsStored(r); });
}

void SteamAchievementManager::Update() {
    // Tries again each frame until the client is initialised, then requests once.
    if (fetchStats || !Client()) return;
    fetchStats = true;
    Client()->RequestCurrentStats();
}

void SteamAchievementManager::Initialize() {
    fetchStats = true;
    if (UserStats* stats = Client()) stats->RequestCurrentStats();
}

void SteamAchievementManager::OnPlayerChange(PlayerMainController* newController) {
    currentPlayer = Ref<PlayerMainController>(newController);
    Bind(newController);
}

void SteamAchievementManager::Bind(PlayerMainController* rider) {
    // A second subscription would count each crash twice. Earlier riders keep their listeners, and
    // the handlers do not look at `currentPlayer`.
    if (!riders_.Accept(rider)) return;
    rider->OnGrindFinish.AddListener(this, &SteamAchievementManager::OnGrindComplete);
    rider->OnLand.AddListener(this, &SteamAchievementManager::OnAirComplete);
    rider->OnStateChange.AddListener(this, &SteamAchievementManager::OnPlayerStateChange);
}

void SteamAchievementManager::OnPlayerStateChange(PlayerMainController::PlayerState,
                                                  PlayerMainController::PlayerState next) {
    if (next == PlayerMainController::PlayerState::Crashed && Client()) TriggerCrash();
}

// Callers pass a closure that repeats their own call with the same arguments, and must return at
// once on false, or the event would be applied twice.
bool SteamAchievementManager::Ready(std::function<void()> event) {
    if (synced_) return true;
    held_.push_back(std::move(event));
    return false;
}

void SteamAchievementManager::TriggerCrash() {
    UserStats* stats = Client();
    if (!stats || !Ready([this] { TriggerCrash(); })) return;
    crashes += 1;
    stats->SetStat(kCrashes, crashes);
    if (!ach_nohands && IsNoHandsStep(crashes))
        stats->IndicateAchievementProgress(kNoHands, crashes, kNoHandsCrashes);
    // At or above, not equal: a stored count already past 100 without the achievement still
    // unlocks it at the next crash.
    if (crashes >= kNoHandsCrashes && !ach_nohands) {
        ach_nohands = true;
        stats->SetAchievement(kNoHands);
    }
    stats->StoreStats();
}

void SteamAchievementManager::OnGrindComplete(float distance) {
    UserStats* stats = Client();
    if (!stats || !Ready([this, distance] { OnGrindComplete(distance); })) return;
    const float d = ToCentimetres(distance);
    bool changed = false;
    // Strictly longer, so equalling the record sends nothing. The field is set before UploadBest,
    // which takes its score from there.
    if (d > longestGrind) {
        longestGrind = d;
        stats->SetStat(kGrind, d);
        UploadBest();
        changed = true;
    }
    // Thresholds are cumulative: a first grind of 20 m unlocks SLIDE_10 and SLIDE_18 with a single
    // store. Setting the mirror at once keeps the next grind from sending them again before a
    // reply.
    const auto unlock = [&](float metres, bool& mirror, const char* id) {
        if (d >= metres && !mirror) {
            mirror = true;
            stats->SetAchievement(id);
            changed = true;
        }
    };
    unlock(10.0f, ach_Slide10, "SLIDE_10");
    unlock(18.0f, ach_Slide18, "SLIDE_18");
    unlock(25.0f, ach_Slide25, "SLIDE_25");
    if (changed) stats->StoreStats();
}

void SteamAchievementManager::UploadBest() {
    UserStats* stats = Client();
    if (!stats) return;
    // A score sent to no board would be lost: it waits for the lookup.
    if (!leaderboardFound_) {
        // Only the wish to upload is kept, not the score: the later call reads `longestGrind` as
        // it is then.
        uploadWaiting_ = true;
        return;
    }
    uploadWaiting_ = false;
    Ref<SteamAchievementManager> self(this);
    leaderBoardUpload = stats->UploadLeaderboardScore(
        boardslideLeaderboard, LeaderboardUploadMethod::KeepBest, CentimetreScore(longestGrind),
        [self](const LeaderboardUploaded& r, bool failure) {
            if (SteamAchievementManager* m = self.Get()) m->OnBoardslideLeaderboardUploaded(r, failure);
        });
}

void SteamAchievementManager::OnAirComplete(int rotation, float /*height*/) {
    UserStats* stats = Client();
    if (!stats || !Ready([this, rotation] { OnAirComplete(rotation, 0.0f); })) return;
    bool changed = false;
    const auto unlock = [&](bool& mirror, const char* id) {
        if (mirror) return;
        mirror = true;
        stats->SetAchievement(id);
        changed = true;
    };
    const bool outsideMegaRamp = SceneManager::GetActiveSceneBuildIndex() != kMegaRampBuildIndex;
    // Unlike the slides, spins match exactly: a 720 does not also unlock AIR_360 or AIR_540. Only
    // 900 and 1080 have a second achievement, which depends on the active scene.
    switch (rotation) {
    case 360: unlock(ach_Air360, "AIR_360"); break;
    case 540: unlock(ach_Air540, "AIR_540"); break;
    case 720: unlock(ach_Air720, "AIR_720"); break;
    case 900:
        unlock(ach_Air900, "AIR_900");
        if (outsideMegaRamp) unlock(ach_Nomr900, "NOMR_AIR_900");
        break;
    case 1080:
        unlock(ach_Air1080, "AIR_1080");
        if (outsideMegaRamp) unlock(ach_Nomr1080, "NOMR_AIR_1080");
        break;
    case 1260: unlock(ach_Air1260, "AIR_1260"); break;
    default: break; // 0, 180, 1440 and more unlock nothing
    }
    if (changed) stats->StoreStats();
}

void SteamAchievementManager::SyncStats() {
    UserStats* stats = Client();
    if (!stats) return;
    Ref<SteamAchievementManager> self(this);
    stats->FindLeaderboard(kLeaderboard, [self](const LeaderboardFound& r, bool failure) {
        if (SteamAchievementManager* m = self.Get()) m->OnBoardslideLeaderboardFound(r, failure);
    });
    // The reads fill the fields in place and must come before the replay below, which counts on
    // from them: 40 stored crashes and three held ones give 43.
    stats->GetStat(kGrind, longestGrind);
    stats->GetStat(kCrashes, crashes);
    const std::pair<const char*, bool*> mirrors[] = {
        {"AIR_360", &ach_Air360},   {"AIR_540", &ach_Air540},       {"AIR_720", &ach_Air720},
        {"AIR_900", &ach_Air900},   {"AIR_1080", &ach_Air1080},     {"AIR_1260", &ach_Air1260},
        {kNoHands, &ach_nohands},   {"SLIDE_10", &ach_Slide10},     {"SLIDE_18", &ach_Slide18},
        {"SLIDE_25", &ach_Slide25}, {"NOMR_AIR_900", &ach_Nomr900}, {"NOMR_AIR_1080", &ach_Nomr1080},
    };
    for (const auto& [id, mirror] : mirrors)
        stats->GetAchievement(id, *mirror);
    if (synced_) return;
    // Set before the replay, or Ready would hold every event again.
    synced_ = true;
    std::vector<std::function<void()>> held;
    // Swapped out first, so the loop walks a list that no handler can change.
    held.swap(held_);
    for (const auto& event : held)
        event();
}

void SteamAchievementManager::OnBoardslideLeaderboardFound(const LeaderboardFound& result, bool ioFailure) {
    // A failed lookup keeps any earlier handle and leaves `uploadWaiting_` set, so the lookup of a
    // later sync can still send the score.
    if (ioFailure || !result.found) return;
    boardslideLeaderboard = result.leaderboard;
    leaderboardFound_ = true;
    if (uploadWaiting_) UploadBest();
}

void SteamAchievementManager::OnBoardslideLeaderboardUploaded(const LeaderboardUploaded&, bool) {}

void SteamAchievementManager::OnStatsStored(const StatsStored&) {
    // This does not loop endlessly: once synced, a sync only reads the stats and stores nothing,
    // so the chain stops there.
    if (UserStats* stats = Client()) stats->RequestCurrentStats();
}

void SteamAchievementManager::OnStatsRecieved(const StatsReceived&) { SyncStats(); }

KT_COMPONENT(SteamAchievementManager) {}

} // namespace kt
