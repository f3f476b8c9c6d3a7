// Routines: component-owned C++20 coroutines that wait.
//
//     Routine Blink(float period) {
//         for (;;) {
//             light->SetEnabled(!light->enabled());
//             co_await WaitForSeconds(period);
//         }
//     }
//     StartRoutine(Blink(0.5f));
//
// A routine runs at once, inside StartRoutine, up to its first wait; the engine resumes it once per
// frame, after the frame's updates and delayed operations, when its wait is over. A routine may await
// another routine, which then runs to its end first. Waits: game (scaled) seconds, real seconds, a
// number of frames, or a condition. A wait of d seconds ends on the first frame whose elapsed time
// reaches d − 1e-9, so that rounding in the sums of frame times never costs a frame. Routines end with
// their component (destroyed, or its object deactivated) or when stopped.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>
#include <variant>

namespace kt {

// Tolerance of every timed wait (routines, delayed operations, delayed destruction).
inline constexpr double kWaitEpsilon = 1e-9;

struct WaitForSeconds {
    explicit WaitForSeconds(double s) : seconds(s) {}
    double seconds;
};
struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(double s) : seconds(s) {}
    double seconds;
};
// Resumes `frames` frames later (1: the next frame).
struct WaitForFrames {
    explicit WaitForFrames(int n = 1) : frames(n) {}
    int frames;
};
struct NextFrame : WaitForFrames {
    NextFrame() : WaitForFrames(1) {}
};
// Resumes on the first later frame on which the condition holds.
// Capture only what is trivially destroyed (ids, plain pointers, references) in the condition: GCC 12
// destroys the temporaries of a co_await expression twice, so a captured shared_ptr would be released
// twice (a use after free).
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    std::function<bool()> condition;
};

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    // What a suspended routine waits for, with the frame and times at which the wait began.
    struct Wait {
        enum class Kind { None, Seconds, Realtime, Frames, Until, Child } kind = Kind::None;
        double amount = 0.0;
        long long startFrame = 0;
        double startTime = 0.0;
        double startRealtime = 0.0;
        std::function<bool()> condition;
        Handle child;
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    bool IsDone() const { return !handle_ || handle_.done(); }
    Handle handle() const { return handle_; }
    Handle Release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(Handle h) : handle_(h) {}
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// A routine awaiting another: the child starts at once and the parent resumes when it ends.
struct RoutineChildAwaiter {
    Routine child;
    bool await_ready() noexcept { return child.IsDone(); }
    std::coroutine_handle<> await_suspend(Routine::Handle parent) noexcept;
    void await_resume() noexcept {}
};

struct Routine::promise_type {
    Wait wait;
    Handle parent;
    bool failed = false;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    // The routine stays suspended at its end so that its owner sees it finished.
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    std::suspend_always await_transform(WaitForSeconds w);
    std::suspend_always await_transform(WaitForSecondsRealtime w);
    std::suspend_always await_transform(WaitForFrames w);
    std::suspend_always await_transform(NextFrame w) { return await_transform(WaitForFrames(w.frames)); }
    std::suspend_always await_transform(WaitUntil w);
    RoutineChildAwaiter await_transform(Routine child) { return RoutineChildAwaiter{std::move(child)}; }
};

// The innermost routine that a routine is waiting on (itself when it awaits no child).
Routine::Handle LeafOf(Routine::Handle top);
// Whether the wait of a suspended routine is over, given the engine's current frame and clocks.
bool IsWaitOver(const Routine::Wait& wait, long long frame, double time, double realtime);

} // namespace kt
