/*
 * Forwards stat, achievement and leaderboard calls to the installed UserStatsService and delays
 * its answers. The service does its work during the call, so an accepted change is reported
 * through onChange before the caller gets control back. Result callbacks and the received and
 * stored events wait in replies_ until DeliverReplies runs them in the order they were queued.
 * With no service installed, requests return false or the handle 0 and queue nothing.
 */
#include "engine/services/UserStats.h"

#include "engine/services/UserStatsService.h"

#include <utility>

namespace kt {

UserStats::~UserStats() = default;

void UserStats::Install(std::unique_ptr<UserStatsService> service) {
    // Replies still waiting from the previous service are dropped without running, so their
    // callers get no answer.
    replies_.clear();
    service_ = std::move(service);
}

void UserStats::Report(const UserStatChange& change) { onChange.Invoke(change); }

UserStats::CallHandle UserStats::Queue(std::function<void()> reply) {
    replies_.push_back(std::move(reply));
    return ++lastCall_;
}

bool UserStats::RequestCurrentStats() {
    if (!service_) return false;
    // The local mirror is the service itself, so the values are current once the reply arrives.
    Queue([this] { onStatsReceived.Invoke(StatsReceived{true}); });
    return true;
}

bool UserStats::GetStat(std::string_view name, int& value) const {
    return service_ && service_->GetInt(name, value);
}

bool UserStats::GetStat(std::string_view name, float& value) const {
    return service_ && service_->GetFloat(name, value);
}

bool UserStats::SetStat(std::string_view name, int value) {
    if (!service_ || !service_->SetInt(name, value)) return false;
    Report({UserStatChange::Op::Set, std::string(name), false, value});
    return true;
}

bool UserStats::SetStat(std::string_view name, float value) {
    if (!service_ || !service_->SetFloat(name, value)) return false;
    // The flag true marks a float change; the int slot before the value is only filled with 0.
    Report({UserStatChange::Op::Set, std::string(name), true, 0, value});
    return true;
}

bool UserStats::GetAchievement(std::string_view id, bool& unlocked) const {
    return service_ && service_->GetAchievement(id, unlocked);
}

bool UserStats::GetAchievementAndUnlockTime(std::string_view id, bool& unlocked, int64_t& unlockTime) const {
    if (!service_ || !service_->GetAchievement(id, unlocked)) return false;
    // Cleared first, so a locked achievement gives 0 rather than whatever the caller's variable
    // held.
    unlockTime = 0;
    if (unlocked) service_->UnlockTime(id, unlockTime);
    return true;
}

bool UserStats::SetAchievement(std::string_view id) {
    if (!service_) return false;
    // Only a first unlock is news: setting an unlocked one again keeps it and tells nobody.
    bool already = false;
    // Asked before the unlock, because afterwards a first unlock and a repeat would look the same.
    const bool known = service_->GetAchievement(id, already);
    if (!service_->SetAchievement(id)) return false;
    if (known && already) return true;
    Report({UserStatChange::Op::Unlock, std::string(id)});
    return true;
}

bool UserStats::IndicateAchievementProgress(std::string_view id, int current, int maximum) {
    if (!service_) return false;
    bool unlocked = false;
    // The lookup only turns away an unknown id. Progress such as 3 of 10 goes to onChange alone;
    // the service is not told.
    if (!service_->GetAchievement(id, unlocked)) return false;
    Report({UserStatChange::Op::Progress, std::string(id), false, current, 0.0f, maximum});
    return true;
}

bool UserStats::StoreStats() {
    if (!service_) return false;
    // A failed store still returns true and is still reported: true means the request was taken,
    // and the outcome arrives in StatsStored.
    const bool ok = service_->Store();
    Report({UserStatChange::Op::Store, ""});
    Queue([this, ok] { onStatsStored.Invoke(StatsStored{ok}); });
    return true;
}

UserStats::CallHandle UserStats::FindLeaderboard(std::string_view name,
                                                 std::function<void(const LeaderboardFound&, bool)> result) {
    if (!service_) return 0;
    const uint64_t leaderboard = service_->FindLeaderboard(name);
    return Queue([leaderboard, result = std::move(result)] {
        // An unknown name is a failed call: there is no handle to give.
        if (result) result(LeaderboardFound{leaderboard, leaderboard != 0}, leaderboard == 0);
    });
}

UserStats::CallHandle
UserStats::UploadLeaderboardScore(uint64_t leaderboard, LeaderboardUploadMethod, int score,
                                  std::function<void(const LeaderboardUploaded&, bool)> result) {
    if (!service_) return 0;
    const bool ok = service_->UploadKeepBest(leaderboard, score);
    if (ok) Report({UserStatChange::Op::Upload, service_->LeaderboardName(leaderboard), false, score});
    return Queue([leaderboard, score, ok, result = std::move(result)] {
        // The reply repeats the submitted score even on failure. The last argument is a failure
        // flag, hence the negation.
        if (result) result(LeaderboardUploaded{leaderboard, score, ok}, !ok);
    });
}

UserStats::CallHandle
UserStats::DownloadBestScore(uint64_t leaderboard,
                             std::function<void(const LeaderboardBestDownloaded&, bool)> result) {
    if (!service_) return 0;
    const bool known = !service_->LeaderboardName(leaderboard).empty();
    LeaderboardBestDownloaded entry{leaderboard};
    // A known leaderboard without a score gives found = false but is not a failed call; only an
    // unknown handle is.
    entry.found = known && service_->LeaderboardBest(leaderboard, entry.score);
    return Queue([entry, known, result = std::move(result)] {
        if (result) result(entry, !known);
    });
}

void UserStats::DeliverReplies() {
    // Only what was queued before this frame: a reply that asks again waits for the next one.
    std::deque<std::function<void()>> due;
    // Swapping also keeps the loop valid, since a reply that queues another changes replies_, not
    // due. With two replies due and the first asking again, two run now and the third stays
    // queued.
    due.swap(replies_);
    for (auto& reply : due)
        reply();
}

} // namespace kt
