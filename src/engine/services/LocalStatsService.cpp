/*
 * Keeps statistics, achievements and best leaderboard scores in a SettingsStore, either in a file
 * or in memory. Names must be declared up front; an undeclared statistic or achievement is refused
 * with a single warning. New statistics and unlocks collect in pendingStats_ and pendingUnlocks_,
 * which the getters consult before the store, until Store moves them over. Leaderboard scores skip
 * that step and go to the store at once.
 */
#include "engine/services/LocalStatsService.h"

#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace kt {

namespace {

// The keys in the file. They are in players' files: never rename, only add.
std::string StatKey(std::string_view name) { return "stat." + std::string(name); }
std::string AchievementKey(std::string_view id) { return "achievement." + std::string(id); }
// The id "grind" gives "achievement.grind" for the flag and "achievement.grind.unlocked_at" for
// the time, so no id may itself end in ".unlocked_at" where the two would meet.
std::string UnlockTimeKey(std::string_view id) { return "achievement." + std::string(id) + ".unlocked_at"; }
std::string LeaderboardKey(std::string_view name) { return "leaderboard." + std::string(name); }

} // namespace

LocalStatsService::LocalStatsService(std::unique_ptr<SettingsStore> store, Declaration declaration,
                                     Clock clock)
    : store_(std::move(store)), clock_(std::move(clock)), leaderboards_(std::move(declaration.leaderboards)) {
    // Only the leaderboards have been moved out of `declaration` so far; the other two lists are
    // still intact. A statistic declared twice keeps its first type.
    for (const Statistic& statistic : declaration.statistics)
        statistics_.emplace(statistic.name, statistic.type);
    achievements_.insert(declaration.achievements.begin(), declaration.achievements.end());
}

LocalStatsService::~LocalStatsService() = default;

std::unique_ptr<LocalStatsService> LocalStatsService::Open(const std::string& folder, Declaration declaration,
                                                           Clock clock) {
    return std::unique_ptr<LocalStatsService>(new LocalStatsService(
        SettingsStore::OpenFile(folder, kFileName, "stats"), std::move(declaration), std::move(clock)));
}

std::unique_ptr<LocalStatsService> LocalStatsService::OpenInMemory(Declaration declaration, Clock clock) {
    return std::unique_ptr<LocalStatsService>(
        new LocalStatsService(SettingsStore::OpenInMemory(), std::move(declaration), std::move(clock)));
}

bool LocalStatsService::IsPersistent() const { return store_->IsPersistent(); }

// insert reports whether the text is new, so a bad name polled every frame is logged once. The
// same name with a different complaint is logged again.
void LocalStatsService::WarnOnce(const std::string& text) const {
    if (warned_.insert(text).second) Log::Warning(text);
}

// The gate in front of each statistic read and write. The type must match exactly, with no
// conversion between int and float; the std::get calls in the getters rely on this.
bool LocalStatsService::IsStatistic(std::string_view name, StatType type) const {
    const auto it = statistics_.find(name);
    if (it == statistics_.end()) {
        WarnOnce("stats: '" + std::string(name) + "' is not a declared statistic");
        return false;
    }
    if (it->second != type) {
        WarnOnce("stats: '" + std::string(name) + "' is declared " +
                 (it->second == StatType::Int ? "an int" : "a float") + " statistic, not " +
                 (type == StatType::Int ? "an int" : "a float"));
        return false;
    }
    return true;
}

bool LocalStatsService::IsAchievement(std::string_view id) const {
    if (achievements_.count(id)) return true;
    WarnOnce("stats: '" + std::string(id) + "' is not a declared achievement");
    return false;
}

// A pending value wins over the stored one, so a value just set reads back before Store. A
// declared statistic that was never set reads 0; on a false return `value` is left as it was.
bool LocalStatsService::GetInt(std::string_view name, int& value) const {
    if (!IsStatistic(name, StatType::Int)) return false;
    const auto it = pendingStats_.find(name);
    value = it != pendingStats_.end() ? std::get<int>(it->second) : store_->GetInt(StatKey(name), 0);
    return true;
}

bool LocalStatsService::GetFloat(std::string_view name, float& value) const {
    if (!IsStatistic(name, StatType::Float)) return false;
    const auto it = pendingStats_.find(name);
    value = it != pendingStats_.end() ? std::get<float>(it->second) : store_->GetFloat(StatKey(name), 0.0f);
    return true;
}

bool LocalStatsService::SetInt(std::string_view name, int value) {
    if (!IsStatistic(name, StatType::Int)) return false;
    // Setting again before Store replaces the pending value, so only the last one is written.
    pendingStats_.insert_or_assign(std::string(name), value);
    return true;
}

bool LocalStatsService::SetFloat(std::string_view name, float value) {
    // NaN and infinities are refused without a warning, and the previous value stays.
    if (!IsStatistic(name, StatType::Float) || !std::isfinite(value)) return false;
    pendingStats_.insert_or_assign(std::string(name), value);
    return true;
}

bool LocalStatsService::GetAchievement(std::string_view id, bool& unlocked) const {
    if (!IsAchievement(id)) return false;
    unlocked = pendingUnlocks_.count(id) > 0 || store_->GetInt(AchievementKey(id), 0) == 1;
    return true;
}

// Unlocking again succeeds but changes nothing, so the time of the first unlock is kept. Without a
// clock the time is 0.
bool LocalStatsService::SetAchievement(std::string_view id) {
    bool unlocked = false;
    if (!GetAchievement(id, unlocked)) return false;
    if (!unlocked) pendingUnlocks_.emplace(std::string(id), clock_ ? clock_() : 0);
    return true;
}

bool LocalStatsService::UnlockTime(std::string_view id, int64_t& seconds) const {
    if (!IsAchievement(id)) return false;
    if (const auto it = pendingUnlocks_.find(id); it != pendingUnlocks_.end()) {
        seconds = it->second;
        return true;
    }
    // Checked before the time is read, so a locked achievement returns false and leaves `seconds`
    // alone.
    if (store_->GetInt(AchievementKey(id), 0) != 1) return false;
    const std::string text = store_->GetString(UnlockTimeKey(id));
    // from_chars leaves its output unchanged when the text is not a number, so the zero set here
    // is the answer for an unreadable time.
    seconds = 0;
    std::from_chars(text.data(), text.data() + text.size(), seconds);
    return true;
}

// Moves everything pending into the store; with nothing pending it still returns true.
bool LocalStatsService::Store() {
    for (const auto& [name, stat] : pendingStats_) {
        if (const int* number = std::get_if<int>(&stat))
            store_->SetInt(StatKey(name), *number);
        else
            store_->SetFloat(StatKey(name), std::get<float>(stat));
    }
    // The time first: a file holding an unlock always holds its time.
    for (const auto& [id, seconds] : pendingUnlocks_) {
        store_->SetString(UnlockTimeKey(id), std::to_string(seconds));
        store_->SetInt(AchievementKey(id), 1);
    }
    // Cleared only after the copy, from where on the getters find the same values in the store.
    pendingStats_.clear();
    pendingUnlocks_.clear();
    return true;
}

// Handles are positions plus one, which leaves 0 for "not found": with two leaderboards the second
// has handle 2.
uint64_t LocalStatsService::FindLeaderboard(std::string_view name) {
    for (size_t i = 0; i < leaderboards_.size(); ++i)
        if (leaderboards_[i] == name) return i + 1;
    return 0;
}

// The reverse of FindLeaderboard. 0 or a handle past the end gives an empty name, which the
// callers take as no such leaderboard; testing for 1 first keeps the subtraction from wrapping.
std::string LocalStatsService::LeaderboardName(uint64_t leaderboard) const {
    return leaderboard >= 1 && leaderboard <= leaderboards_.size() ? leaderboards_[leaderboard - 1]
                                                                   : std::string();
}

// True means that the leaderboard exists, not that the score was kept. With a best of 500, scores
// of 400 and 500 change nothing and 650 replaces it.
bool LocalStatsService::UploadKeepBest(uint64_t leaderboard, int score) {
    const std::string name = LeaderboardName(leaderboard);
    if (name.empty()) return false;
    int best = 0;
    // The first score is stored whatever it is, even a negative one, because without a best the
    // comparison is skipped.
    if (!BestScore(name, best) || score > best) store_->SetInt(LeaderboardKey(name), score);
    return true;
}

bool LocalStatsService::LeaderboardBest(uint64_t leaderboard, int& score) const {
    const std::string name = LeaderboardName(leaderboard);
    return !name.empty() && BestScore(name, score);
}

// Asking for the key first tells a real best of 0 from no score yet; in the latter case `score` is
// not touched.
bool LocalStatsService::BestScore(std::string_view leaderboard, int& score) const {
    const std::string key = LeaderboardKey(leaderboard);
    if (!store_->HasKey(key)) return false;
    score = store_->GetInt(key);
    return true;
}

} // namespace kt
