// How a scene component (camera, music reaction, landing display, respawner, touch controls) follows
// the riders: it binds to `PlayerMainController::LatestInstance` at start and to every rider that
// `OnNewController` announces later.
//
// A rider announces itself each time it is enabled, so one that is disabled and enabled again (a
// tutorial does this) is announced twice. `Accept` answers true only the first time a rider is
// offered, so a component never subscribes twice to the same rider: bounces, shakes, verdicts and trick
// counts would otherwise double.
#pragma once

#include "engine/core/Ref.h"
#include "game/skater/PlayerMainController.h"

#include <algorithm>
#include <vector>

namespace kt {

class RiderBinding {
public:
    // True if `rider` is alive and not yet bound; it then counts as bound and becomes `rider()`.
    bool Accept(PlayerMainController* rider) {
        if (!rider) return false;
        std::erase_if(bound_, [](const Ref<PlayerMainController>& r) { return r.Get() == nullptr; });
        const ObjectId id = rider->id();
        if (std::any_of(bound_.begin(), bound_.end(), [id](const auto& r) { return r.id() == id; }))
            return false;
        bound_.emplace_back(rider);
        current_ = Ref<PlayerMainController>(rider);
        return true;
    }
    // The rider bound last, while it lives.
    PlayerMainController* rider() const { return current_.Get(); }

private:
    std::vector<Ref<PlayerMainController>> bound_; // riders still alive that this component is bound to
    Ref<PlayerMainController> current_;
};

} // namespace kt
