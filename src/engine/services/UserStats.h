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
// ride's trace lists them, the achievement toasts show the notices and unlocks); never a time.
//
// Each notice has a list of listeners (`UserStatsNotice`): the scene's achievement manager, the
// toasts that outlive scenes and the ride's trace all listen at once, each without knowing the others.
#pragma once

#include "engine/services/UserStatsService.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// The listeners of one notice, called in the order they were added.
//
// A listener added with a `live` test is skipped, and dropped, once the test says no: a component
// passes "am I still there" (`[self = Ref<T>(this)] { return self.IsAlive(); }`), so it never has to
// unsubscribe and the client, which outlives every scene, never calls into a destroyed one. (The
// client sits below the objects in the engine's layers, so the owner is given as a test rather than
// as an object.) A listener without one is called until it is removed. A notice walks a snapshot of the
// list: a listener added during it is first called by the next notice, one removed during it is still
// called by this one.
template <class T> class UserStatsNotice {
public:
    using ListenerId = uint64_t;
    using Function = std::function<void(const T&)>;
    using LiveTest = std::function<bool()>;

    ListenerId AddListener(Function fn) { return Add({}, std::move(fn)); }
    ListenerId AddListener(LiveTest live, Function fn) { return Add(std::move(live), std::move(fn)); }
    void RemoveListener(ListenerId listener) {
        std::erase_if(listeners_, [&](const auto& l) { return l->id == listener; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    // Live listeners only.
    size_t ListenerCount() const {
        size_t live = 0;
        for (const auto& l : listeners_)
            live += l->IsLive() ? 1 : 0;
        return live;
    }

    void Invoke(const T& value) {
        if (listeners_.empty()) return;
        const std::vector<std::shared_ptr<Listener>> snapshot = listeners_;
        for (const auto& l : snapshot)
            if (l->IsLive()) l->fn(value);
        DropDead();
    }

private:
    struct Listener {
        ListenerId id;
        LiveTest live; // empty: always live
        Function fn;
        bool IsLive() const { return !live || live(); }
    };

    ListenerId Add(LiveTest live, Function fn) {
        DropDead();
        listeners_.push_back(std::make_shared<Listener>(Listener{++lastId_, std::move(live), std::move(fn)}));
        return lastId_;
    }
    void DropDead() {
        std::erase_if(listeners_, [](const auto& l) { return !l->IsLive(); });
    }

    std::vector<std::shared_ptr<Listener>> listeners_;
    ListenerId lastId_ = 0;
};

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
    // Unlocks `id`; unlocking an unlocked one again succeeds and reports nothing (no second toast).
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

    UserStatsNotice<StatsReceived> onStatsReceived;
    UserStatsNotice<StatsStored> onStatsStored;
    UserStatsNotice<UserStatChange> onChange;

    // Delivers the replies due; UserStatsReplies (core/UserStatsReplies.h) calls it at the start of every
    // frame.
    void DeliverReplies();

private:
    void Report(const UserStatChange& change);
    CallHandle Queue(std::function<void()> reply);

    std::unique_ptr<UserStatsService> service_;
    std::deque<std::function<void()>> replies_;
    CallHandle lastCall_ = 0;
};

} // namespace kt
