// The user-statistics service that runs on this machine: statistics, achievements with the time they
// were unlocked, and keep-best leaderboards, kept in "stats.db" in the user's data folder (the same
// durable SQLite key-value file as the settings: SettingsStore.h says how it is written and what
// happens to a damaged or unwritable one: a warning naming the file, and values for this session only).
//
// It keeps only what it was told of when opened (the game declares its statistics with their types,
// its achievements and leaderboards in data): any other name is refused (false) with one warning
// naming it, and a statistic is read and set only as its declared type. A declared statistic never
// set reads as 0.
//
// Sets and unlocks are held in memory and read back at once; Store writes them. A leaderboard upload is
// written at once. The unlock time comes from the clock given (seconds since 1970), never from the
// frame. Main thread only.
#pragma once

#include "engine/services/UserStatsService.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace kt {

class SettingsStore;

class LocalStatsService final : public UserStatsService {
public:
    using Clock = std::function<int64_t()>;
    static constexpr const char* kFileName = "stats.db";

    enum class StatType { Int, Float };
    struct Statistic {
        std::string name;
        StatType type = StatType::Int;
    };
    // The names the service keeps. Leaderboard handles are their places in the list, from 1.
    struct Declaration {
        std::vector<Statistic> statistics;
        std::vector<std::string> achievements;
        std::vector<std::string> leaderboards;
    };

    // Opens (or creates) folder/"stats.db". Never fails.
    static std::unique_ptr<LocalStatsService> Open(const std::string& folder, Declaration declaration,
                                                   Clock clock = {});
    static std::unique_ptr<LocalStatsService> OpenInMemory(Declaration declaration, Clock clock = {});
    ~LocalStatsService() override;

    bool GetInt(std::string_view name, int& value) const override;
    bool GetFloat(std::string_view name, float& value) const override;
    bool SetInt(std::string_view name, int value) override;
    bool SetFloat(std::string_view name, float value) override;
    bool GetAchievement(std::string_view id, bool& unlocked) const override;
    bool SetAchievement(std::string_view id) override;
    bool Store() override;
    uint64_t FindLeaderboard(std::string_view name) override;
    bool UploadKeepBest(uint64_t leaderboard, int score) override;
    std::string LeaderboardName(uint64_t leaderboard) const override;
    // When `id` was unlocked (seconds since 1970); false while it is locked.
    bool UnlockTime(std::string_view id, int64_t& seconds) const override;
    bool LeaderboardBest(uint64_t leaderboard, int& score) const override;

    // A leaderboard's best score; false before its first upload.
    bool BestScore(std::string_view leaderboard, int& score) const;
    // False when the values only last for this session.
    bool IsPersistent() const;

private:
    LocalStatsService(std::unique_ptr<SettingsStore> store, Declaration declaration, Clock clock);

    // False, with one warning a name, for a name not declared (or declared as the other type).
    bool IsStatistic(std::string_view name, StatType type) const;
    bool IsAchievement(std::string_view id) const;
    void WarnOnce(const std::string& text) const;

    using Stat = std::variant<int, float>;
    std::unique_ptr<SettingsStore> store_;
    Clock clock_;
    std::map<std::string, StatType, std::less<>> statistics_;
    std::set<std::string, std::less<>> achievements_;
    std::vector<std::string> leaderboards_;
    mutable std::set<std::string, std::less<>> warned_;
    std::map<std::string, Stat, std::less<>> pendingStats_;
    std::map<std::string, int64_t, std::less<>> pendingUnlocks_;
};

} // namespace kt
