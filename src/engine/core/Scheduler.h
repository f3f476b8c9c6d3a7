// Delayed work: operations called by name after a delay, delayed destruction, and routines.
//
// Owned by the engine and run once per frame, after the frame's updates: first every delayed call
// that is due (in order of due time, then of scheduling), then every routine whose wait is over (in
// order of starting). Delays are measured in game time from the frame on which they were scheduled,
// and never end on that same frame.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kt {

class Scheduler {
public:
    ~Scheduler();

    void Invoke(Component& component, std::string_view operation, double delaySeconds);
    void CancelInvokes(ObjectId component, std::optional<std::string_view> operation = std::nullopt);
    bool IsInvoking(ObjectId component, std::optional<std::string_view> operation = std::nullopt) const;
    void DestroyLater(ObjectId target, double delaySeconds);

    RoutineHandle StartRoutine(Component& owner, Routine routine);
    void StopRoutine(ObjectId owner, RoutineHandle routine);
    void StopRoutines(ObjectId owner);
    size_t RunningRoutineCount(ObjectId owner) const;

    // Runs the frame's due calls and routines.
    void RunFrame();
    // Drops everything (engine teardown).
    void Clear();

private:
    struct Timed {
        uint64_t sequence;
        ObjectId target;
        std::string operation; // empty for a delayed destruction
        bool isDestroy;
        double delay;
        long long startFrame;
        double startTime;
        bool cancelled = false;
    };
    struct Running {
        uint64_t id;
        ObjectId owner;
        Routine::Handle handle;
        bool stopped = false;
        bool running = false;
    };

    void Schedule(Timed timed);
    void RunDueCalls();
    void RunRoutines();
    void Finish(Running& r); // destroys the coroutine unless it is executing

    std::vector<Timed> timed_;
    std::vector<Running> routines_;
    uint64_t nextSequence_ = 0;
    uint64_t nextRoutine_ = 0;
};

} // namespace kt
