// Where the windowed game's frame time goes, for `kickturn --stats` (a hidden flag for measurements):
// frames per second, the engine's own time per frame (Engine::Frame less the GL back end's Draw), the
// back end's draw submission, the buffer swap, how steady the frame intervals are, the time from process
// start to the first presented frame, and the peak resident memory. Printed as one line of key=value
// pairs at exit.
#pragma once

#include "engine/render/RenderBackend.h"

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kt {

// Wraps a back end and times its Draw on a steady clock.
class TimedBackend final : public RenderBackend {
public:
    explicit TimedBackend(std::unique_ptr<RenderBackend> inner) : inner_(std::move(inner)) {}
    std::string name() const override { return inner_->name(); }
    void Draw(const RenderFrame& frame) override;
    bool ReadPixels(Image& out) override { return inner_->ReadPixels(out); }
    // Seconds spent in Draw since the last call.
    double TakeDrawSeconds() { return std::exchange(drawSeconds_, 0.0); }

private:
    std::unique_ptr<RenderBackend> inner_;
    double drawSeconds_ = 0.0;
};

class FrameStats {
public:
    using Clock = std::chrono::steady_clock;

    // `start`: when the frame began (after the previous frame's pacing), so intervals are start to start.
    void AddFrame(Clock::time_point start, double frameSeconds, double drawSeconds, double swapSeconds);
    void FirstFramePresented(Clock::time_point mainStart);
    // "stats frames=600 seconds=8.1 fps=74.0 own_ms=0.41 own_p50_ms=0.40 own_p99_ms=0.90 draw_ms=...
    //  swap_ms=... interval_p50_ms=16.67 interval_p99_ms=16.9 first_frame_ms=180 main_to_first_frame_ms=150
    //  peak_rss_mb=85.2"
    std::string Line() const;

private:
    std::vector<double> own_, intervals_;
    double draw_ = 0.0, swap_ = 0.0;
    Clock::time_point loopStart_{}, last_{};
    double firstFrameMs_ = -1.0, mainToFirstFrameMs_ = -1.0;
};

} // namespace kt
