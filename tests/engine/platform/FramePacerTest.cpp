#include "engine/platform/FramePacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace kt {
namespace {

using Clock = FramePacer::Clock;
using std::chrono::milliseconds;

TEST(FramePacer, DeadlinesKeepTheirCadenceUnlessAWholePeriodLate) {
    const Clock::time_point t0{};
    const milliseconds period{16};
    struct Case {
        const char* what;
        milliseconds now; // since t0, the previous deadline
        milliseconds next;
    };
    for (const Case& c :
         {Case{"early: one period on", milliseconds{3}, milliseconds{16}},
          Case{"late within the frame: still one period on", milliseconds{20}, milliseconds{16}},
          Case{"late by almost a period: the cadence holds", milliseconds{31}, milliseconds{16}},
          Case{"late by more than a period: restart at once, no burst", milliseconds{40},
               milliseconds{40}}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FramePacer::NextDeadline(t0, t0 + c.now, period), t0 + c.next);
    }
}

TEST(FramePacer, NoFrameStartsBeforeItsDeadline) {
    // A period long enough that a loaded machine's late wake-ups rarely reach half of it.
    FramePacer pacer;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(0.02));
    Clock::time_point expected = Clock::now(); // no later than the pacer's own start
    pacer.Start();
    int checked = 0;
    for (; checked < 10; ++checked) {
        pacer.Wait(0.02);
        const Clock::time_point now = Clock::now();
        expected += period;
        EXPECT_GE(now, expected) << "frame " << checked << " started early";
        // A wake-up late by half a period or more (a loaded machine) may restart the schedule: that
        // frame still counts, and the check stops there.
        if (now - expected >= period / 2) {
            ++checked;
            break;
        }
    }
    EXPECT_GE(checked, 1);
}

} // namespace
} // namespace kt
