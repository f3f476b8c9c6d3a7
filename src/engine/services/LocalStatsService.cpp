#include "engine/services/LocalStatsService.h"

#include "engine/services/SettingsStore.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace kt {

namespace {

// The keys in the file. They are in players' files: never rename, only add.
std::string StatKey(std::string_view name) { return "stat." + std::string(name); }
std::string AchievementKey(std::string_view id) { return "achievement." + std::string(id); }
std::string UnlockTimeKey(std::string_view id) { return "achievement." + std::string(id) + ".unlocked_at"; }
std::string LeaderboardKey(std::string_view name) { return "leaderboard." + std::string(name); }

} // namespace

LocalStatsService::LocalStatsService(std::unique_ptr<SettingsStore> store, Clock clock,
                                     std::vector<std::string> leaderboards)
    : store_(std::move(store)), clock_(std::move(clock)), leaderboards_(std::move(leaderboards)) {}

LocalStatsService::~LocalStatsService() = default;

std::unique_ptr<LocalStatsService> LocalStatsService::Open(const std::string& folder, Clock clock,
                                                           std::vector<std::string> leaderboards) {
    return std::unique_ptr<LocalStatsService>(new LocalStatsService(
        SettingsStore::OpenFile(folder, kFileName, "stats"), std::move(clock), std::move(leaderboards)));
}

std::unique_ptr<LocalStatsService> LocalStatsService::OpenInMemory(Clock clock,
                                                                   std::vector<std::string> leaderboards) {
    return std::unique_ptr<LocalStatsService>(
        new LocalStatsService(SettingsStore::OpenInMemory(), std::move(clock), std::move(leaderboards)));
}

bool LocalStatsService::IsPersistent() const { return store_->IsPersistent(); }

bool LocalStatsService::GetInt(std::string_view name, int& value) const {
    if (const auto it = pendingStats_.find(name); it != pendingStats_.end()) {
        const int* number = std::get_if<int>(&it->second);
        if (number) value = *number;
        return number != nullptr;
    }
    const std::string key = StatKey(name);
    if (!store_->HasKey(key)) {
        value = 0;
        return true;
    }
    // A stored float answers 0 to both defaults and 1 to neither: tell the types apart that way.
    if (store_->GetInt(key, 0) != store_->GetInt(key, 1)) return false;
    value = store_->GetInt(key);
    return true;
}

bool LocalStatsService::GetFloat(std::string_view name, float& value) const {
    if (const auto it = pendingStats_.find(name); it != pendingStats_.end()) {
        const float* number = std::get_if<float>(&it->second);
        if (number) value = *number;
        return number != nullptr;
    }
    const std::string key = StatKey(name);
    if (!store_->HasKey(key)) {
        value = 0.0f;
        return true;
    }
    if (store_->GetFloat(key, 0.0f) != store_->GetFloat(key, 1.0f)) return false;
    value = store_->GetFloat(key);
    return true;
}

bool LocalStatsService::SetInt(std::string_view name, int value) {
    // A name keeps its first type.
    if (store_->HasKey(StatKey(name)) || pendingStats_.count(name)) {
        int current = 0;
        if (!GetInt(name, current)) return false;
    }
    pendingStats_.insert_or_assign(std::string(name), value);
    return true;
}

bool LocalStatsService::SetFloat(std::string_view name, float value) {
    if (!std::isfinite(value)) return false;
    if (store_->HasKey(StatKey(name)) || pendingStats_.count(name)) {
        float current = 0.0f;
        if (!GetFloat(name, current)) return false;
    }
    pendingStats_.insert_or_assign(std::string(name), value);
    return true;
}

bool LocalStatsService::GetAchievement(std::string_view id, bool& unlocked) const {
    unlocked = pendingUnlocks_.count(id) > 0 || store_->GetInt(AchievementKey(id), 0) == 1;
    return true;
}

bool LocalStatsService::SetAchievement(std::string_view id) {
    bool unlocked = false;
    GetAchievement(id, unlocked);
    if (!unlocked) pendingUnlocks_.emplace(std::string(id), clock_ ? clock_() : 0);
    return true;
}

bool LocalStatsService::UnlockTime(std::string_view id, int64_t& seconds) const {
    if (const auto it = pendingUnlocks_.find(id); it != pendingUnlocks_.end()) {
        seconds = it->second;
        return true;
    }
    if (store_->GetInt(AchievementKey(id), 0) != 1) return false;
    const std::string text = store_->GetString(UnlockTimeKey(id));
    seconds = 0;
    std::from_chars(text.data(), text.data() + text.size(), seconds);
    return true;
}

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
    pendingStats_.clear();
    pendingUnlocks_.clear();
    return true;
}

uint64_t LocalStatsService::FindLeaderboard(std::string_view name) {
    for (size_t i = 0; i < leaderboards_.size(); ++i)
        if (leaderboards_[i] == name) return i + 1;
    return 0;
}

std::string LocalStatsService::LeaderboardName(uint64_t leaderboard) const {
    return leaderboard >= 1 && leaderboard <= leaderboards_.size() ? leaderboards_[leaderboard - 1]
                                                                   : std::string();
}

bool LocalStatsService::UploadKeepBest(uint64_t leaderboard, int score) {
    const std::string name = LeaderboardName(leaderboard);
    if (name.empty()) return false;
    int best = 0;
    if (!BestScore(name, best) || score > best) store_->SetInt(LeaderboardKey(name), score);
    return true;
}

bool LocalStatsService::BestScore(std::string_view leaderboard, int& score) const {
    const std::string key = LeaderboardKey(leaderboard);
    if (!store_->HasKey(key)) return false;
    score = store_->GetInt(key);
    return true;
}

} // namespace kt
