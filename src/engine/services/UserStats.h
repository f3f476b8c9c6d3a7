// The user-statistics client: the game's one way to the service that keeps statistics, achievements and
// leaderboards (an engine service: `Service<UserStats>()`; whoever installs a service also makes the
// `UserStatsReplies` system, which delivers the replies).
//
// With no service installed the client is not initialised and every call does nothing and returns
// false (or handle 0). The asynchronous calls (request current stats, store stats, find a leaderboard,
// upload a score) do their work at once but queue their replies; the queue is delivered on the main
// thread at the start of the next frame, in request order. A reply queued while replies are being
// delivered waits for the frame after. So a scripted ride sees the same replies on the same frames
// every run, whatever a disk or a worker took.
//
// `onChange` sees every set, progress notice, unlock, store and upload with its names and values (a
// ride's trace lists them); never a time.
#pragma once

#include "engine/services/UserStatsService.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kt {

class EngineContext;

// Both notices carry the result of their call.
struct StatsReceived {
    bool ok = false;
};
struct StatsStored {
    bool ok = false;
};
struct LeaderboardFound {
    uint64_t leaderboard = 0; // 0 when none has that name
    bool found = false;
};
struct LeaderboardUploaded {
    uint64_t leaderboard = 0;
    int score = 0;
    bool ok = false;
};

// The player's own entry on a leaderboard; `found` is false before the first upload.
struct LeaderboardBestDownloaded {
    uint64_t leaderboard = 0;
    int score = 0;
    bool found = false;
};

enum class LeaderboardUploadMethod { KeepBest };

// One change the client passed to its service.
struct UserStatChange {
    enum class Op { Set, Progress, Unlock, Store, Upload };
    Op op = Op::Set;
    std::string name; // statistic, achievement or leaderboard; "" for a store
    bool isFloat = false;
    int intValue = 0; // set (int), progress's current, upload's score
    float floatValue = 0.0f;
    int maximum = 0; // progress only
};

class UserStats {
public:
    using CallHandle = uint64_t;

    UserStats() = default;
    explicit UserStats(EngineContext&) {}
    ~UserStats();

    // Null uninstalls. Replies still queued for the old service are dropped.
    void Install(std::unique_ptr<UserStatsService> service);
    UserStatsService* service() const { return service_.get(); }

    bool Initialised() const { return service_ != nullptr; }

    bool RequestCurrentStats();
    bool GetStat(std::string_view name, int& value) const;
    bool GetStat(std::string_view name, float& value) const;
    bool SetStat(std::string_view name, int value);
    bool SetStat(std::string_view name, float value);
    bool GetAchievement(std::string_view id, bool& unlocked) const;
    bool SetAchievement(std::string_view id);
    // Also when it was unlocked (seconds since 1970; 0 when the service keeps no time). The time is
    // for the player's eyes only: `onChange` never sees it.
    bool GetAchievementAndUnlockTime(std::string_view id, bool& unlocked, int64_t& unlockTime) const;
    // Shows the player a progress notice; changes nothing stored.
    bool IndicateAchievementProgress(std::string_view id, int current, int maximum);
    bool StoreStats();
    // The reply goes to `result` (with its failure flag: true when the call itself failed). 0 when not
    // initialised; then `result` is never called.
    CallHandle FindLeaderboard(std::string_view name,
                               std::function<void(const LeaderboardFound&, bool ioFailure)> result = {});
    CallHandle
    UploadLeaderboardScore(uint64_t leaderboard, LeaderboardUploadMethod method, int score,
                           std::function<void(const LeaderboardUploaded&, bool ioFailure)> result = {});

    // The player's best score on the board; an unknown handle fails. 0 when not initialised.
    CallHandle
    DownloadBestScore(uint64_t leaderboard,
                      std::function<void(const LeaderboardBestDownloaded&, bool ioFailure)> result);

    std::function<void(const StatsReceived&)> onStatsReceived;
    std::function<void(const StatsStored&)> onStatsStored;
    std::function<void(const UserStatChange&)> onChange;

    // Delivers the replies due; UserStatsReplies (core/UserStatsReplies.h) calls it at the start of every
    // frame.
    void DeliverReplies();

private:
    void Report(UserStatChange change) const;
    CallHandle Queue(std::function<void()> reply);

    std::unique_ptr<UserStatsService> service_;
    std::deque<std::function<void()>> replies_;
    CallHandle lastCall_ = 0;
};

} // namespace kt
