// Paces the frame loop where the display does not (no vsync: Xvfb, some drivers, a replay at its own
// frame times): frames start one period apart on a steady clock.
//
// Each frame has a deadline one period after the previous one, so an early or late wake-up does not
// shift the frames after it. The wait sleeps until a little before the deadline and spins the rest
// (the OS wakes a sleeping thread up to a millisecond or more late), which keeps frame times steady
// at the cost of a short busy wait. A frame that ends more than a whole period late starts at once and
// the schedule restarts from it: the loop never bursts to catch up.
#pragma once

#include <chrono>

namespace kt {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    // How long before a deadline the wait stops sleeping and spins.
    static constexpr std::chrono::microseconds kSpinMargin{1500};

    // Blocks until the next frame is due, `periodSeconds` after the previous deadline (<= 0: returns
    // at once). Without Start, the schedule starts at this call.
    void Wait(double periodSeconds);
    // Starts the schedule: the first frame is taken to begin now.
    void Start() {
        deadline_ = Clock::now();
        started_ = true;
    }

    // The deadline that follows `previous` at `now`: one period on, or `now` when that is more than a
    // period in the past.
    static Clock::time_point NextDeadline(Clock::time_point previous, Clock::time_point now,
                                          Clock::duration period);

private:
    Clock::time_point deadline_{};
    bool started_ = false;
};

} // namespace kt
