/*
 * Suspends and resumes routines. Each await_transform records in the promise what the routine
 * waits for, and IsWaitOver later judges that record against clocks passed in by the caller.
 * Awaiting another routine links the two promises both ways: LeafOf follows the child links down
 * to the coroutine that can be resumed, and FinalAwaiter follows the parent link back up.
 */
#include "engine/core/Routine.h"

#include "engine/core/Time.h"
#include "engine/services/Log.h"

namespace kt {

namespace {
void Begin(Routine::Wait& wait, Routine::Wait::Kind kind, double amount) {
    // Starting from a fresh Wait drops the condition or child handle left by the previous one.
    wait = Routine::Wait{};
    wait.kind = kind;
    wait.amount = amount;
    wait.startFrame = Time::frameCount();
    wait.startTime = Time::frameTime();
    wait.startRealtime = Time::realtimeSinceStartup();
}
} // namespace

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
    // A finished child hands control straight back to the routine that awaited it.
    if (Handle parent = h.promise().parent) {
        parent.promise().wait = Wait{};
        return parent;
    }
    // Without a parent, control returns to whoever called resume().
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    failed = true;
    try {
        // Rethrowing sorts the exception by type; since it is swallowed here, an awaiting parent
        // resumes as after a normal end.
        throw;
    } catch (const std::exception& e) {
        Log::Error("routine ended by an exception: ", e.what());
    } catch (...) {
        Log::Error("routine ended by an exception");
    }
}

std::suspend_always Routine::promise_type::await_transform(WaitForSeconds w) {
    Begin(wait, Wait::Kind::Seconds, w.seconds);
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
    Begin(wait, Wait::Kind::Realtime, w.seconds);
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitForFrames w) {
    Begin(wait, Wait::Kind::Frames, w.frames);
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitUntil w) {
    Begin(wait, Wait::Kind::Until, 0.0);
    wait.condition = std::move(w.condition);
    return {};
}

std::coroutine_handle<> RoutineChildAwaiter::await_suspend(Routine::Handle parent) noexcept {
    // The parent waits on the child, which starts at once.
    Routine::Handle c = child.handle();
    c.promise().parent = parent;
    parent.promise().wait = Routine::Wait{};
    parent.promise().wait.kind = Routine::Wait::Kind::Child;
    parent.promise().wait.child = c;
    return c;
}

Routine::Handle LeafOf(Routine::Handle top) {
    Routine::Handle h = top;
    while (h && !h.done() && h.promise().wait.kind == Routine::Wait::Kind::Child)
        h = h.promise().wait.child;
    return h;
}

bool IsWaitOver(const Routine::Wait& wait, long long frame, double time, double realtime) {
    using Kind = Routine::Wait::Kind;
    // A Seconds wait of 0.05 begun at time 1.00, with frames of 0.02, fails at 1.02 and 1.04 and
    // ends at 1.06.
    switch (wait.kind) {
    case Kind::None: return true;
    // A timed wait never ends on the frame it began, even with zero seconds.
    case Kind::Seconds: return frame > wait.startFrame && time - wait.startTime >= wait.amount - kWaitEpsilon;
    case Kind::Realtime:
        return frame > wait.startFrame && realtime - wait.startRealtime >= wait.amount - kWaitEpsilon;
    // Begun on frame 10, a wait of 3 ends on 13; a count of 0 is over at the first check, even on
    // frame 10.
    case Kind::Frames: return frame - wait.startFrame >= static_cast<long long>(wait.amount);
    case Kind::Until: return frame > wait.startFrame && (!wait.condition || wait.condition());
    case Kind::Child: return false;
    }
    return true;
}

} // namespace kt
