// A ghost's ride simulated ahead, apart from the ride that shows it: a child run of this program,
// `kickturn sim --scene SCENE --input SCRIPT --ghost-track FILE`, on a fresh temporary data folder of
// its own (the runner's default), so that the ghost's settings, statistics and log never reach the
// player's. The child runs while the caller goes on; a thread of this object waits for it and reads
// the track it wrote. A run still going when the object is destroyed is stopped.
//
// A child and not a second engine in this process: the engine's current context, the rider's latest
// instance and its announcements, the log's sinks and the input front ends are one per process, so a
// ride beside the scene would be seen by the scene (and by the trace).
#pragma once

#include "engine/core/Result.h"
#include "game/presentation/ghost/GhostTrack.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace kt {

class GhostRun {
public:
    // The game's executable says so at its start: a ghost's run is then this program again. Elsewhere
    // (a test binary driving the ride loop in-process) runs without a program of their own fail with a
    // warning instead of starting a program that is not the game.
    static void RunGhostsWithThisProgram();
    // `program` empty: the one above.
    GhostRun(std::string scene, std::string script, std::string program = {});
    ~GhostRun();
    GhostRun(const GhostRun&) = delete;
    GhostRun& operator=(const GhostRun&) = delete;

    const std::string& script() const { return script_; }
    // Whether the track (or the reason there is none) is in.
    bool ready() const { return ready_.load(std::memory_order_acquire); }
    // Waits until it is. The error names the script and says what the ghost's run said.
    const Result<std::shared_ptr<const GhostTrack>>& Wait();
    // Wall-clock seconds from the start to the track read (0 until ready): a measurement only.
    double seconds() const { return seconds_; }

private:
    void Run();

    std::string scene_, script_, program_;
    std::string folder_; // the track and the run's messages; removed with the object
    std::optional<Result<std::shared_ptr<const GhostTrack>>> result_;
    std::atomic<bool> ready_{false};
    std::atomic<bool> stop_{false};
    double seconds_ = 0.0;
    std::thread thread_;
};

} // namespace kt
