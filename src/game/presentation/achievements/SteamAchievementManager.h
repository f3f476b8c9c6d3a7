// The achievements, the two statistics and the longest-grind leaderboard on the user-statistics service
// (UserStats). One per level scene and in the tutorial.
//
// It follows the riders (the latest one at start and every one `OnNewController` announces, each bound
// once through RiderBinding) and keeps a mirror of what the service already holds, so that it sends
// only new unlocks and new records: crashes count "CRASHES" and unlock "LOOK_NOHANDS" at 100 (with a
// progress notice at 10, 25, 50 and 75), grinds raise "GRIND" and the "Longest Boardslide" score and
// unlock the three slide achievements, landed spins unlock the air achievements. Each change is
// followed by one store, each store by a fresh request and each reply by a sync of the mirrors.
//
// Until the first sync the mirrors are not filled: events of that time are held and applied after it,
// so a stored count or record is never overwritten from an empty mirror. A score waits for a found
// leaderboard; the best grind goes up as soon as the board is found. Without an initialised client
// every handler does nothing.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/skater/PlayerMainController.h"
#include "game/skater/RiderBinding.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace kt {

class UserStats;
struct LeaderboardFound;
struct LeaderboardUploaded;
struct StatsReceived;
struct StatsStored;

class SteamAchievementManager : public Component {
public:
    static constexpr int kNoHandsCrashes = 100;
    // The scene whose mega ramp does not count for the "NOMR_" achievements.
    static constexpr int kMegaRampBuildIndex = 3;

    Ref<PlayerMainController> currentPlayer;
    bool fetchStats = false;
    int crashes = 0;
    float longestGrind = 0.0f; // metres, whole centimetres
    bool ach_Air360 = false;
    bool ach_Air540 = false;
    bool ach_Air720 = false;
    bool ach_Air900 = false;
    bool ach_Air1080 = false;
    bool ach_Air1260 = false;
    bool ach_nohands = false;
    bool ach_Slide10 = false;
    bool ach_Slide18 = false;
    bool ach_Slide25 = false;
    bool ach_Nomr900 = false;
    bool ach_Nomr1080 = false;
    uint64_t boardslideLeaderboard = 0; // 0 until found
    uint64_t leaderBoardUpload = 0;     // the last score upload's call (kept, not observed)

    void Start() override;
    void Update() override;

    // Requests the stored stats at once.
    void Initialize();
    void OnPlayerChange(PlayerMainController* newController);
    void OnPlayerStateChange(PlayerMainController::PlayerState last, PlayerMainController::PlayerState next);
    void TriggerCrash();
    // `distance` in metres.
    void OnGrindComplete(float distance);
    // `rotation` in degrees, a multiple of 180; the height is not used.
    void OnAirComplete(int rotation, float height);
    void SyncStats();
    void OnBoardslideLeaderboardFound(const LeaderboardFound& result, bool ioFailure);
    void OnBoardslideLeaderboardUploaded(const LeaderboardUploaded& result, bool ioFailure);
    void OnStatsStored(const StatsStored& stats);
    void OnStatsRecieved(const StatsReceived& stats);

    // Metres rounded to whole centimetres, halves to the even number; and those centimetres.
    static float ToCentimetres(float metres);
    static int CentimetreScore(float metres);

private:
    UserStats* Client() const; // the client while it is initialised
    // False (and `event` kept for after the first sync) while the mirrors are not filled yet.
    bool Ready(std::function<void()> event);
    void Bind(PlayerMainController* rider);
    void UploadBest();

    RiderBinding riders_;
    bool synced_ = false;
    std::vector<std::function<void()>> held_;
    bool leaderboardFound_ = false;
    bool uploadWaiting_ = false;
};

} // namespace kt
