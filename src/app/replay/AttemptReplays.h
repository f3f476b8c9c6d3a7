// Keeps every attempt at a level as a replay (ReplayStore.h).
//
// An attempt is the stay in one level scene (a scene of the build list with a rider: the tutorial and
// the levels): from its load to the next scene load, or to the end of the ride. Its input is recorded as
// --record records a ride (RideRecorder), starting from the ride settings the store has at the scene's load,
// and the clocks and the random stream as they stand once the scene has loaded go with it (the
// "start" of its "replay" object), so that the attempt rides again alone, frame for frame, though it
// was ridden after the menus and other levels. It is complete when the level counter's (CheckLC)
// level-complete page shows (Call_LC): a scene without a counter, the tutorial, never completes. Its
// seconds are the game seconds to that frame, or of the whole attempt.
//
// Attached to a ride before its Load (RideLoop::Listen); its replays go to <the ride's data
// folder>/replays: the player's folder, the one of --data-dir, or a scripted ride's temporary one.
#pragma once

#include "app/replay/ReplayStore.h"
#include "app/ride/RideLoop.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

#include <memory>
#include <optional>
#include <string>

namespace kt {

class CheckLC;

class AttemptReplays : public RideListener {
public:
    AttemptReplays() = default;
    ~AttemptReplays() override;
    AttemptReplays(const AttemptReplays&) = delete;
    AttemptReplays& operator=(const AttemptReplays&) = delete;

    void BeforeLoad(RideLoop& ride) override;
    void Loaded(RideLoop& ride) override;
    void Frame(RideLoop& ride, double dt, const FrameInput& input, const std::vector<UiSystem::Step>& steps,
               const std::vector<Key>& keys) override;
    void Finished(RideLoop& ride) override;

    // Made by BeforeLoad; nullptr before.
    ReplayStore* store() { return store_.get(); }

private:
    struct Attempt {
        std::string scene;
        Ref<CheckLC> counter;
        double startTime = 0.0;
        bool pageShown = false; // the level-complete page, at the attempt's start
        KeptAttempt kept;
    };
    void OnSceneLoaded(const std::string& name, int buildIndex);
    void StampStart(Attempt& attempt) const;
    void EndAttempt();
    void StopListening();

    RideLoop* ride_ = nullptr;
    std::unique_ptr<ReplayStore> store_;
    std::optional<ListenerId> listening_;
    std::optional<Attempt> current_, next_;
    bool switched_ = false;
};

} // namespace kt
