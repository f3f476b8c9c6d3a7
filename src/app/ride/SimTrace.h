// The trace of a headless ride: JSON Lines of events, log lines and rider states, each with its frame,
// and the counts for the closing summary.
#pragma once

#include "engine/core/Event.h"
#include "engine/core/Result.h"
#include "engine/services/Log.h"
#include "game/skater/RiderBinding.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace kt {

class GhostTrack;
class PlayerMainController;
struct GhostFrame;
class SettingsStore;
class UserStats;

// Where a trace goes: a file, standard output ("-"), or nowhere ("").
class TraceOutput {
public:
    // False (with the reason in `error`) when the file cannot be written.
    bool Open(const std::string& where, std::string& error);
    std::ostream* stream() const { return out_; }
    bool toStandardOutput() const { return toStdout_; }
    // Writes out what is buffered and closes the file; a write that failed on the way (a full disk)
    // is an error naming the file and `firstError`, the errno of the first failed line (0: unknown).
    Status Close(int firstError = 0);

private:
    std::string where_;
    std::ofstream file_;
    std::ostream* out_ = nullptr;
    bool toStdout_ = false;
};

// Keeps a log sink installed for the lifetime of the scope.
class ScopedLogSink {
public:
    explicit ScopedLogSink(std::shared_ptr<LogSink> sink) : sink_(std::move(sink)) { Log::AddSink(sink_); }
    ~ScopedLogSink() { Log::RemoveSink(sink_.get()); }
    ScopedLogSink(const ScopedLogSink&) = delete;
    ScopedLogSink& operator=(const ScopedLogSink&) = delete;

private:
    std::shared_ptr<LogSink> sink_;
};

class SimTrace {
public:
    explicit SimTrace(std::ostream* out) : out_(out) {}
    ~SimTrace() { Detach(); }

    // A sink that writes every log line into the trace.
    std::shared_ptr<LogSink> MakeLogSink();
    // Starts or stops following the riders (OnNewController and the latest rider's events) and the
    // scene switches ({"frame":…,"kind":"scene","name":…,"index":…}, the first load too).
    void Attach();
    void Detach();
    // Writes {"frame":…,"kind":"setting","key":…} at every write or delete of `settings` until Detach
    // ("*" for a wipe), with "value" only for the keys a ride recording carries
    // (RideRecorder::kRideSettings): other values may be personal.
    void FollowSettings(SettingsStore& settings);
    // Writes {"frame":…,"kind":"stat","op":…,…} for every set, progress notice, unlock, store and upload
    // passed to `stats` until Detach: names and values, never times.
    void FollowStats(UserStats& stats);

    void WriteRider();
    // {"frame":…,"kind":"ghost",…}: the fields of the rider line, from a frame of a ghost's track.
    void WriteGhost(const GhostTrack& track, const GhostFrame& ghost);
    void NextFrame() { ++frame_; }
    long long frame() const { return frame_; }
    // The errno of the first line that could not be written; 0 while every line was.
    int writeError() const { return writeError_; }
    // "frames 120, state changes 3, landings [360], grinds [2.41], crashes [\"Hit crash object.\"]"
    std::string Summary() const;

private:
    class Sink;
    void Write(nlohmann::ordered_json line);
    void Follow(PlayerMainController* rider);
    void StopFollowingStats();
    void WriteEvent(PlayerMainController* rider, const char* name, nlohmann::ordered_json args);
    // One line of a rider's state ("rider" or "ghost"): the two kinds carry the same fields.
    void WriteState(const char* kind, std::string state, const glm::vec3& position, const glm::vec3& velocity,
                    const glm::quat& rotation, std::string grounding, bool rail);
    void SawLog(LogLevel level, std::string_view text);
    void SawSetting(std::string_view key);

    std::ostream* out_;
    int writeError_ = 0;
    long long frame_ = 0;
    bool attached_ = false;
    ListenerId newController_ = 0;
    ListenerId sceneLoaded_ = 0;
    RiderBinding riders_; // the riders whose events are traced, each once
    SettingsStore* settings_ = nullptr;
    UserStats* stats_ = nullptr;
    uint64_t statsListener_ = 0; // on stats_->onChange

    int stateChanges_ = 0;
    std::vector<int> landings_;
    std::vector<float> grinds_;
    std::vector<std::string> crashes_;
    bool crashReasonPending_ = false;
};

} // namespace kt
