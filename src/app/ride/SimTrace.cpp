/*
 * Turns what happens during a ride into JSON objects, one per line, and keeps the counts for the
 * closing summary. Listeners on riders, scene loads, statistics and settings, together with a log
 * sink, build lines stamped with the current frame number and pass them to SimTrace::Write, which
 * drops them when there is no stream. The counts are kept with or without a stream. TraceOutput
 * owns the stream, so it has to be opened before the trace is built on it and closed once tracing
 * is over. A crash is counted from two sources: a rider event raises a flag and a later log line
 * supplies the reason.
 */
#include "app/ride/SimTrace.h"

#include "app/ride/RideRecorder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/SettingsStore.h"
#include "engine/services/UserStats.h"
#include "game/presentation/ghost/GhostTrack.h"
#include "game/skater/PlayerMainController.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <iostream>
#include <sstream>
#include <typeindex>

namespace kt {

using Json = nlohmann::ordered_json;
using PMC = PlayerMainController;

namespace {

// The double that prints as the float's shortest form: 12.34f is written 12.34, not 12.340000152587891.
double ShortestDouble(float value) {
    // The float overload of to_chars writes the fewest digits that read back as the same float,
    // and 32 characters are ample for that. Parsing those digits as a double gives a value that
    // the JSON writer prints just as briefly.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    double shortest = value;
    std::from_chars(text, end, shortest);
    return shortest;
}

Json Vec(const glm::vec3& v) { return Json::array({v.x, v.y, v.z}); }

// Walks from the object up to its root and puts each parent's name in front, so an object "Coping"
// under a root "Park" gives "Park/Coping". A root object gives just its own name.
std::string PathOf(const GameObject& object) {
    std::string path = object.name();
    for (const Transform* t = object.transform().parent(); t; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path;
}

// The reasons the rider gives for a crash, logged right after the change to Crashed.
constexpr std::array<std::string_view, 5> kCrashReasons = {
    "Hit crash object.", "Hit unskatable ground.", "Grabbed while landing.", "Landing Angle to steep.",
    "Too Slow, too steep, too long."};

} // namespace

// An empty `where` succeeds and leaves out_ null, which is how a ride without a trace is
// expressed. An existing file is truncated, and binary mode keeps the line ends as written on
// every platform.
bool TraceOutput::Open(const std::string& where, std::string& error) {
    where_ = where == "-" ? "standard output" : where;
    if (where == "-") {
        out_ = &std::cout;
        toStdout_ = true;
    } else if (!where.empty()) {
        file_.open(where, std::ios::binary | std::ios::trunc);
        if (!file_) {
            error = where + ": cannot write the trace (" + std::strerror(errno) + ")";
            return false;
        }
        out_ = &file_;
    }
    return true;
}

// A null out_ means there was no trace or it is closed already, so a repeated call succeeds and
// does nothing. Standard output is flushed but not closed.
Status TraceOutput::Close(int firstError) {
    if (!out_) return Success();
    // Taken before the flush: if the stream had failed earlier, whatever errno holds after the
    // flush says nothing about that failure. The message then uses `firstError`, or the general
    // wording when that is 0.
    const bool failedBefore = !*out_;
    // Cleared so that a stale value from some unrelated call is not reported as the reason for a
    // failed flush or close.
    errno = 0;
    out_->flush();
    if (file_.is_open()) file_.close();
    const int error = firstError ? firstError : (!failedBefore && errno ? errno : 0);
    const bool failed = !*out_;
    out_ = nullptr;
    if (failed)
        return LoadError{where_ + ": cannot write the trace (" +
                         (error ? std::strerror(error) : "a write failed") + ")"};
    return Success();
}

// Forwards log lines to the trace. It holds a plain reference, so sharing ownership of the sink
// does not keep the trace alive: the sink must be removed from the log before the trace is
// destroyed.
class SimTrace::Sink : public LogSink {
public:
    explicit Sink(SimTrace& trace) : trace_(trace) {}
    void Write(LogLevel level, std::string_view text) override { trace_.SawLog(level, text); }

private:
    SimTrace& trace_;
};

std::shared_ptr<LogSink> SimTrace::MakeLogSink() { return std::make_shared<Sink>(*this); }

// The `replace` handler puts the Unicode replacement character where a string is not valid UTF-8.
// With the default handler, one bad byte in a log line or an object name would throw out of the
// listener that is writing.
void SimTrace::Write(Json line) {
    if (!out_) return;
    *out_ << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
    // Only the first failure is recorded, since the stream stays failed and later errno values
    // would be unrelated. EIO stands in when errno is 0, so that a failure never looks like
    // success.
    if (!*out_ && writeError_ == 0) writeError_ = errno ? errno : EIO;
}

void SimTrace::SawLog(LogLevel level, std::string_view text) {
    Json line;
    line["frame"] = frame_;
    line["kind"] = "log";
    line["level"] = std::string(LogLevelName(level));
    line["text"] = std::string(text);
    Write(std::move(line));
    // The flag is raised by WriteEvent when the latest rider changes to Crashed. The text must
    // equal a listed reason exactly, other log lines in between leave the flag up, and the first
    // match lowers it, so one crash adds at most one reason.
    if (crashReasonPending_)
        for (std::string_view reason : kCrashReasons)
            if (text == reason) {
                crashes_.emplace_back(text);
                crashReasonPending_ = false;
            }
}

// The guard keeps a second call from adding a second pair of listeners, which would write the same
// lines twice and lose the first pair's ids.
void SimTrace::Attach() {
    if (attached_) return;
    attached_ = true;
    newController_ = PMC::OnNewController().AddListener([this](PMC* rider) { Follow(rider); });
    sceneLoaded_ = SceneManager::sceneLoaded().AddListener([this](std::string name, int index) {
        Json line;
        line["frame"] = frame_;
        line["kind"] = "scene";
        line["name"] = std::move(name);
        line["index"] = index;
        Write(std::move(line));
    });
}

void SimTrace::Detach() {
    if (!attached_) return;
    attached_ = false;
    PMC::OnNewController().RemoveListener(newController_);
    SceneManager::sceneLoaded().RemoveListener(sceneLoaded_);
    // onWrite is a single callback slot rather than a list of listeners, so it is emptied instead
    // of having one entry removed. It captures this trace and must not outlast it.
    if (settings_) settings_->onWrite = nullptr;
    settings_ = nullptr;
    StopFollowingStats();
}

void SimTrace::StopFollowingStats() {
    if (stats_) stats_->onChange.RemoveListener(statsListener_);
    stats_ = nullptr;
}

// Any earlier subscription is dropped first, so one store is followed at a time and following the
// same store twice does not double its lines.
void SimTrace::FollowStats(UserStats& stats) {
    StopFollowingStats();
    stats_ = &stats;
    statsListener_ = stats.onChange.AddListener([this](const UserStatChange& change) {
        // Indexed by the numeric value of the operation, so the names must stay in the order of
        // UserStatChange::Op. A new operation needs an entry here and a case below.
        static constexpr const char* kOps[] = {"set", "progress", "unlock", "store", "upload"};
        Json line;
        line["frame"] = frame_;
        line["kind"] = "stat";
        line["op"] = kOps[static_cast<int>(change.op)];
        switch (change.op) {
        case UserStatChange::Op::Set:
            line["name"] = change.name;
            if (change.isFloat)
                line["value"] = ShortestDouble(change.floatValue);
            else
                line["value"] = change.intValue;
            break;
        case UserStatChange::Op::Progress:
            line["name"] = change.name;
            line["current"] = change.intValue;
            line["max"] = change.maximum;
            break;
        case UserStatChange::Op::Unlock: line["name"] = change.name; break;
        case UserStatChange::Op::Store: break;
        case UserStatChange::Op::Upload:
            line["name"] = change.name;
            line["score"] = change.intValue;
            break;
        }
        Write(std::move(line));
    });
}

// Takes over the store's only onWrite slot and releases the slot of the store followed before.
// Setting settings_ before the callback matters, because SawSetting reads the value through it.
void SimTrace::FollowSettings(SettingsStore& settings) {
    if (settings_) settings_->onWrite = nullptr;
    settings_ = &settings;
    settings.onWrite = [this](std::string_view key) { SawSetting(key); };
}

void SimTrace::SawSetting(std::string_view key) {
    Json line;
    line["frame"] = frame_;
    line["kind"] = "setting";
    line["key"] = std::string(key);
    const auto& carried = RideRecorder::kRideSettings;
    // A deleted key fails HasKey, so its line has no "value". For a stored 0.5, GetInt gives 0 and
    // then 1, which disagree, while GetFloat gives 0.5 twice, so it is written as a float. A
    // stored 5 already agrees as an int. Text fails both pairs and is read as a string.
    if (settings_->HasKey(key) && std::find(carried.begin(), carried.end(), key) != carried.end()) {
        // The store does not say a value's type; reads of the wrong type give the default, so two reads
        // with different defaults that agree have found it.
        if (settings_->GetInt(key, 0) == settings_->GetInt(key, 1))
            line["value"] = settings_->GetInt(key);
        else if (settings_->GetFloat(key, 0.0f) == settings_->GetFloat(key, 1.0f))
            line["value"] = settings_->GetFloat(key);
        else
            line["value"] = settings_->GetString(key);
    }
    Write(std::move(line));
}

// Writes the announcement for every call, then binds the listeners on a rider's first one. The
// order of values in each args array below is relied on by WriteEvent, which picks its counts out
// by position.
void SimTrace::Follow(PMC* rider) {
    Json line;
    line["frame"] = frame_;
    line["kind"] = "event";
    line["name"] = "OnNewController";
    line["args"] = Json::array({PathOf(rider->gameObject())});
    Write(std::move(line));

    // A rider enabled again (a tutorial switches it off and on) is announced again: trace that, but
    // bind to each rider once, or its events would be written twice.
    if (!riders_.Accept(rider)) return;
    // Owned by the rider: the listeners go with it. Only the latest rider's events are traced.
    rider->OnStateChange.AddListener(rider, [this, rider](PMC::PlayerState from, PMC::PlayerState to) {
        WriteEvent(rider, "OnStateChange", Json::array({EnumName(from), EnumName(to)}));
    });
    rider->OnLand.AddListener(rider, [this, rider](int rotation, float height) {
        WriteEvent(rider, "OnLand", Json::array({rotation, height}));
    });
    rider->OnTakeOff.AddListener(rider, [this, rider] { WriteEvent(rider, "OnTakeOff", Json::array()); });
    rider->OnPumpUp.AddListener(rider,
                                [this, rider](float e) { WriteEvent(rider, "OnPumpUp", Json::array({e})); });
    rider->OnPumpDown.AddListener(rider, [this, rider] { WriteEvent(rider, "OnPumpDown", Json::array()); });
    rider->OnAirTrick.AddListener(rider, [this, rider] { WriteEvent(rider, "OnAirTrick", Json::array()); });
    rider->OnAirTrickRelease.AddListener(
        rider, [this, rider] { WriteEvent(rider, "OnAirTrickRelease", Json::array()); });
    rider->OnAirTrickSwitch.AddListener(
        rider, [this, rider] { WriteEvent(rider, "OnAirTrickSwitch", Json::array()); });
    rider->OnGrindTrick.AddListener(rider,
                                    [this, rider] { WriteEvent(rider, "OnGrindTrick", Json::array()); });
    rider->OnGrindTrickSwitch.AddListener(
        rider, [this, rider] { WriteEvent(rider, "OnGrindTrickSwitch", Json::array()); });
    rider->OnGrindTrickRelease.AddListener(
        rider, [this, rider] { WriteEvent(rider, "OnGrindTrickRelease", Json::array()); });
    rider->OnGrindFinish.AddListener(
        rider, [this, rider](float d) { WriteEvent(rider, "OnGrindFinish", Json::array({d})); });
}

// Riders stay bound after a newer one appears, so events from any but the latest are dropped here,
// before they reach the trace or the counts.
void SimTrace::WriteEvent(PMC* rider, const char* name, Json args) {
    if (PMC::LatestInstance.Get() != rider) return;
    const std::string event = name;
    if (event == "OnStateChange") {
        ++stateChanges_;
        // args holds the old state and then the new one, so index 1 is the state just entered.
        // Raising the flag here works because the reason is logged after the change.
        if (args[1] == "Crashed") crashReasonPending_ = true;
    } else if (event == "OnLand") {
        landings_.push_back(args[0].get<int>());
    } else if (event == "OnGrindFinish") {
        grinds_.push_back(args[0].get<float>());
    }
    Json line;
    line["frame"] = frame_;
    line["kind"] = "event";
    line["name"] = event;
    // Moving args must come after the counts above, which still read from it.
    line["args"] = std::move(args);
    Write(std::move(line));
}

// Without a latest rider, as before one has been announced, the frame simply gets no rider line.
void SimTrace::WriteRider() {
    const PMC* rider = PMC::LatestInstance.Get();
    if (!rider) return;
    const Transform& t = rider->transform();
    WriteState("rider", EnumName(rider->State()), t.position(), rider->Velocity(), t.rotation(),
               EnumName(rider->CurrentAxleGroundingState()), rider->RailInReach());
}

void SimTrace::WriteGhost(const GhostTrack& track, const GhostFrame& ghost) {
    WriteState("ghost", track.StateName(ghost), ghost.position, ghost.velocity, ghost.rotation,
               track.GroundingName(ghost), ghost.rail);
}

void SimTrace::WriteState(const char* kind, std::string state, const glm::vec3& position,
                          const glm::vec3& velocity, const glm::quat& r, std::string grounding, bool rail) {
    Json line;
    line["frame"] = frame_;
    line["kind"] = kind;
    line["state"] = std::move(state);
    line["pos"] = Vec(position);
    line["vel"] = Vec(velocity);
    // The components are named one by one to fix the order as x, y, z, w. The glm constructor
    // takes w first, so a reader rebuilding the quaternion has to reorder them.
    line["rot"] = Json::array({r.x, r.y, r.z, r.w});
    line["grounding"] = std::move(grounding);
    line["rail"] = rail;
    Write(std::move(line));
}

// The frame figure is the number of NextFrame calls. Lists join their items with commas, so
// landings of 360 and 180 print as [360, 180] and an empty list prints as [].
std::string SimTrace::Summary() const {
    std::ostringstream out;
    out << "frames " << frame_ << ", state changes " << stateChanges_ << ", landings [";
    for (size_t i = 0; i < landings_.size(); ++i)
        out << (i ? ", " : "") << landings_[i];
    out << "], grinds [";
    // Fixed notation with two decimals affects the grind values only, as the other numbers are
    // integers: 2.414 prints as 2.41.
    out.setf(std::ios::fixed);
    out.precision(2);
    for (size_t i = 0; i < grinds_.size(); ++i)
        out << (i ? ", " : "") << grinds_[i];
    out << "], crashes [";
    for (size_t i = 0; i < crashes_.size(); ++i)
        out << (i ? ", " : "") << '"' << crashes_[i] << '"';
    out << "]";
    return out.str();
}

} // namespace kt
