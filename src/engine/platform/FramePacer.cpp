/*
 * Sleeps, then spins, until a deadline that advances by whole periods.
 */
#include "engine/platform/FramePacer.h"

#include <thread>

namespace kt {

FramePacer::Clock::time_point FramePacer::NextDeadline(Clock::time_point previous, Clock::time_point now,
                                                       Clock::duration period) {
    const Clock::time_point next = previous + period;
    // With a 10 ms period and a previous deadline of 100, the next is 110: at 115 it stays 110, at
    // 121 it becomes 121.
    return next + period < now ? now : next;
}

void FramePacer::Wait(double periodSeconds) {
    const Clock::time_point now = Clock::now();
    if (periodSeconds <= 0.0) {
        // Moves the schedule along, so a later paced wait counts from here.
        deadline_ = now;
        started_ = true;
        return;
    }
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(periodSeconds));
    deadline_ = started_ ? NextDeadline(deadline_, now, period) : now + period;
    started_ = true;
    if (deadline_ - kSpinMargin > now) std::this_thread::sleep_until(deadline_ - kSpinMargin);
    while (Clock::now() < deadline_)
        std::this_thread::yield();
}

} // namespace kt
