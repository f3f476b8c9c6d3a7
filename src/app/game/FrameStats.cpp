/*
 * Gathers the timings of each frame and turns them into one line of means, medians and 99th
 * percentiles. TimedBackend sums the time spent in Draw until its caller takes it, and AddFrame
 * subtracts that share from the frame's whole time. Line changes nothing gathered, and with no
 * frames its rate and means come out as 0.
 */
#include "app/game/FrameStats.h"

#include "engine/platform/ProcessStart.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace kt {

void TimedBackend::Draw(const RenderFrame& frame) {
    const auto start = std::chrono::steady_clock::now();
    inner_->Draw(frame);
    drawSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void FrameStats::AddFrame(Clock::time_point start, double frameSeconds, double drawSeconds,
                          double swapSeconds) {
    // own_ is empty only on the first frame, so this test must come before the push below; n
    // frames leave n - 1 intervals.
    if (own_.empty())
        loopStart_ = start;
    else
        intervals_.push_back(std::chrono::duration<double>(start - last_).count());
    last_ = start;
    own_.push_back(std::max(0.0, frameSeconds - drawSeconds));
    draw_ += drawSeconds;
    swap_ += swapSeconds;
}

// Both times stay at -1 if this is never called.
void FrameStats::FirstFramePresented(Clock::time_point mainStart) {
    mainToFirstFrameMs_ = std::chrono::duration<double, std::milli>(Clock::now() - mainStart).count();
    firstFrameMs_ = kt::MillisecondsSinceProcessStart();
}

std::string FrameStats::Line() const {
    const size_t n = own_.size();
    // The first frame's interval is not measured; frames per second count the intervals after it.
    const double seconds = std::chrono::duration<double>(last_ - loopStart_).count();
    // Takes a copy, so sorting leaves the gathered order alone. The index is truncated: the median
    // of 4 values is the one at index 2, the upper of the middle pair.
    const auto quantile = [](std::vector<double> values, double q) {
        if (values.empty()) return 0.0;
        std::sort(values.begin(), values.end());
        return values[std::min(values.size() - 1,
                               static_cast<size_t>(q * static_cast<double>(values.size())))];
    };
    const double mean = n ? std::accumulate(own_.begin(), own_.end(), 0.0) / static_cast<double>(n) : 0.0;
    // Linux gives ru_maxrss in kilobytes, hence the division by 1024 below.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    char line[640];
    std::snprintf(
        line, sizeof line,
        "stats frames=%zu seconds=%.3f fps=%.1f own_ms=%.3f own_p50_ms=%.3f own_p99_ms=%.3f draw_ms=%.3f "
        "swap_ms=%.3f interval_p50_ms=%.3f interval_p99_ms=%.3f first_frame_ms=%.1f "
        "main_to_first_frame_ms=%.1f peak_rss_mb=%.1f",
        n, seconds, n > 1 && seconds > 0 ? static_cast<double>(n - 1) / seconds : 0.0, mean * 1e3,
        quantile(own_, 0.5) * 1e3, quantile(own_, 0.99) * 1e3, n ? draw_ / static_cast<double>(n) * 1e3 : 0.0,
        n ? swap_ / static_cast<double>(n) * 1e3 : 0.0, quantile(intervals_, 0.5) * 1e3,
        quantile(intervals_, 0.99) * 1e3, firstFrameMs_, mainToFirstFrameMs_,
        static_cast<double>(usage.ru_maxrss) / 1024.0);
    return line;
}

} // namespace kt
