// What the user-statistics client talks to: the service that keeps a player's statistics,
// achievements and leaderboards. The client (UserStats.h) owns one and turns its answers into replies
// delivered at the next frame's start; a service itself answers at once and knows nothing of frames.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kt {

class UserStatsService {
public:
    virtual ~UserStatsService() = default;

    // Statistics: false for a name of another type, or one the service cannot read.
    virtual bool GetInt(std::string_view name, int& value) const = 0;
    virtual bool GetFloat(std::string_view name, float& value) const = 0;
    // Held by the service until the next Store.
    virtual bool SetInt(std::string_view name, int value) = 0;
    virtual bool SetFloat(std::string_view name, float value) = 0;

    virtual bool GetAchievement(std::string_view id, bool& unlocked) const = 0;
    // Unlocks `id` (held until the next Store); unlocking an unlocked one keeps its first time.
    virtual bool SetAchievement(std::string_view id) = 0;

    // Writes what was set since the last Store; false when it could not be kept.
    virtual bool Store() = 0;

    // 0 when no leaderboard has that name.
    virtual uint64_t FindLeaderboard(std::string_view name) = 0;
    // Keeps the better of the stored and the new score; false for an unknown handle.
    virtual bool UploadKeepBest(uint64_t leaderboard, int score) = 0;
    // "" for an unknown handle.
    virtual std::string LeaderboardName(uint64_t leaderboard) const = 0;

    // When an unlocked achievement was unlocked (seconds since 1970); false while it is locked, or
    // when the service keeps no times.
    virtual bool UnlockTime(std::string_view /*id*/, int64_t& /*seconds*/) const { return false; }
    // The player's best score on a leaderboard; false before the first upload or for an unknown handle.
    virtual bool LeaderboardBest(uint64_t /*leaderboard*/, int& /*score*/) const { return false; }
};

} // namespace kt
