// The frame system that delivers the user-statistics client's replies at the start of every frame,
// before input and the fixed steps (services/UserStats.h). Making it (`Service<UserStatsReplies>()`)
// makes the client too.
#pragma once

#include "engine/core/EngineContext.h"
#include "engine/core/EngineSystem.h"
#include "engine/services/UserStats.h"

namespace kt {

class UserStatsReplies final : public EngineSystem {
public:
    explicit UserStatsReplies(EngineContext& engine) : stats_(engine.Service<UserStats>()) {}
    SystemOrder order() const override { return SystemOrder::UserStats; }
    void BeginFrame() override { stats_.DeliverReplies(); }
    UserStats& stats() { return stats_; }

private:
    UserStats& stats_;
};

} // namespace kt
