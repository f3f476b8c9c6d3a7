// The kept rides of a data folder: <folder>/<Scene>/attempt-NNNNNN.json, one per attempt in a level,
// the newest kReplaysKept of a scene kept (the oldest dropped first), and best.json beside them, a copy
// of the attempt that completed the level fastest, never dropped. NNNNNN counts up per scene folder.
// Each file is a ride script with a "replay" object first (SimScript.h): `kickturn sim --scene <Scene>
// --input FILE` rides the attempt again.
//
// Keep hands an attempt over and returns at once: the text is made and written on one writer thread
// of the store's, to a temporary file renamed into place, so a reader never sees half a replay and the
// frame that ends an attempt pays a move. A replay that cannot be written (a full disk, a folder that
// cannot be made or written) is lost alone: the temporary file is removed and the first such loss is
// said once on standard error (not in the log, whose lines a trace keeps in frame order); nothing else
// the game writes depends on it. The store waits for what it was handed when it goes (or at Flush).
#pragma once

#include "app/ride/RideRecorder.h"
#include "app/stamp/ReplayStamp.h"

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kt {

inline constexpr int kReplaysKept = 10;

// An attempt as the ride hands it over.
struct KeptAttempt {
    std::string scene;      // a name of the build list
    std::string contentDir; // where its content hash is worked out (on the writer)
    bool completed = false;
    long long frames = 0;
    double seconds = 0.0; // game seconds to the completion, or of the whole attempt
    nlohmann::ordered_json start = nlohmann::ordered_json::object(); // the "replay" object's "start"
    RideRecorder input;
};

class ReplayStore {
public:
    // `folder`: <data folder>/replays.
    explicit ReplayStore(std::string folder);
    ~ReplayStore();
    ReplayStore(const ReplayStore&) = delete;
    ReplayStore& operator=(const ReplayStore&) = delete;

    const std::string& folder() const { return folder_; }
    void Keep(KeptAttempt attempt);
    // Returns once everything handed over is written or lost.
    void Flush();
    // Replays lost so far.
    int losses() const;

private:
    void Run();
    void Write(KeptAttempt& attempt);
    void Lose(const std::string& what, int error);

    std::string folder_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<KeptAttempt> queue_;
    bool busy_ = false, stop_ = false;
    int losses_ = 0;
    std::thread writer_; // started by the first Keep
};

} // namespace kt
