/*
 * Chooses a ghost at each scene load, gets its ride from a GhostRun and shows it through a
 * GhostPuppet. SceneLoaded clears the last scene's state, asks ScriptFor for a script, finds or
 * starts its run and creates the puppet; Deliver then passes the track on, at most once per load.
 * The runs stay in runs_ as long as the director lives, so current_ and warned_ can hold plain
 * pointers to them.
 */
#include "app/ghost/GhostDirector.h"

#include "app/stamp/ReplayStamp.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"
#include "game/flow/GhostSetting.h"
#include "game/presentation/ghost/GhostPuppet.h"
#include "game/presentation/ghost/GhostTrack.h"
#include "game/replay/ReplayLibrary.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace kt {

namespace fs = std::filesystem;

namespace {

// A script and the version of its file: a best run written again is a new ghost.
std::string RunKey(const std::string& script) {
    // With an error code these calls return a fixed failure value instead of throwing, so a key is
    // still formed when the file cannot be read.
    std::error_code error;
    const auto written = fs::last_write_time(script, error);
    const auto size = fs::file_size(script, error);
    return script + "|" + std::to_string(written.time_since_epoch().count()) + "|" + std::to_string(size);
}

} // namespace

GhostDirector::GhostDirector(Options options) : options_(std::move(options)) {}

// The listener captures this, so it must be gone before the director is.
GhostDirector::~GhostDirector() { Detach(); }

// Must run before the first scene load: the load count starts with the first one heard, and that
// decides which scene counts as the ride's own.
void GhostDirector::Attach() {
    if (attached_) return;
    // A kept replay names its scene; another script rides in the first scene loaded.
    if (!options_.ghost.empty() && ghostScene_.empty()) {
        std::ifstream in(options_.ghost);
        // Parsing without exceptions turns a missing or malformed file into a discarded value,
        // which is not an object. ghostScene_ then stays empty and SceneLoaded fills it.
        const nlohmann::json script = nlohmann::json::parse(in, nullptr, false);
        if (script.is_object() && script.contains("replay") && script["replay"].is_object() &&
            script["replay"].contains("scene") && script["replay"]["scene"].is_string())
            ghostScene_ = script["replay"]["scene"].get<std::string>();
    }
    attached_ = true;
    sceneLoaded_ =
        SceneManager::sceneLoaded().AddListener([this](const std::string& name, int) { SceneLoaded(name); });
}

void GhostDirector::Detach() {
    if (!attached_) return;
    attached_ = false;
    SceneManager::sceneLoaded().RemoveListener(sceneLoaded_);
}

// Returns an empty string when no ghost rides. The script asked for by name comes first and skips
// the setting; in other scenes the best run is still considered.
std::string GhostDirector::ScriptFor(const std::string& name) const {
    if (!options_.ghost.empty() && name == ghostScene_) return options_.ghost;
    if (options_.dataDir.empty() || !GhostSetting::Enabled(Engine::Current().settings())) return {};
    const fs::path best = fs::path(options_.dataDir) / kReplaysFolder / name / kBestReplayFile;
    std::error_code error;
    // A scene without a best run is ordinary and passes silently, unlike a file that exists but
    // does not parse.
    if (!fs::is_regular_file(best, error)) return {};
    std::ifstream in(best);
    const nlohmann::json script = nlohmann::json::parse(in, nullptr, false);
    if (script.is_discarded()) {
        Log::Warning(best.string(), ": not JSON; no ghost rides in ", name);
        return {};
    }
    if (IsStale(script, name)) return {}; // kept under other rules or content
    return best.string();
}

void GhostDirector::SceneLoaded(const std::string& name) {
    const bool firstLoad = loads_++ == 0;
    if (ghostScene_.empty()) ghostScene_ = name;
    // Cleared before the early return below, so that in a scene without a ghost neither Poll nor
    // FrameNow can reach the previous scene's run or puppet.
    current_ = nullptr;
    delivered_ = false;
    puppet_.Reset();
    const std::string script = ScriptFor(name);
    if (script.empty()) return;

    const std::string key = RunKey(script);
    // A new key makes an empty slot, filled below through the reference; a known key gives back
    // its run, perhaps already finished.
    auto& run = runs_[key];
    // The first scene is the one the ride was started with, named as it was given (a file too).
    if (!run) run = std::make_unique<GhostRun>(firstLoad ? options_.scene : name, script, options_.program);
    current_ = run.get();

    GameObject* object = GameObject::Create("Ghost");
    auto* puppet = object->AddComponent<GhostPuppet>();
    puppet->levelStart = Time::frameTime();
    puppet->followsSetting = script != options_.ghost; // asked for by name: shown whatever the switch says
    puppet_ = puppet;
    if (options_.wait) Deliver();
}

void GhostDirector::Poll() {
    // Deliver blocks until the run ends, so without `wait` it is called only once the run is ready
    // and the ride does not stall.
    if (current_ && !delivered_ && (options_.wait || current_->ready())) Deliver();
}

void GhostDirector::Deliver() {
    if (!current_ || delivered_) return;
    // Set before the result is looked at, so a failed run is not tried again each frame. A reload
    // clears it, but warned_ still remembers the run and the warning is not repeated.
    delivered_ = true;
    const auto& result = current_->Wait();
    GhostPuppet* puppet = puppet_.Get();
    const bool firstTime = warned_.insert(current_).second;
    if (!result) {
        if (firstTime) Log::Warning(result.error().message);
        return;
    }
    // A run can succeed and still have nothing to show: GhostRecorder leaves bodyTemplate empty
    // when it never met a rider with a body.
    if (result.value()->frames.empty() || result.value()->bodyTemplate.empty()) {
        if (firstTime) Log::Warning(current_->script(), ": the ghost's ride has no rider to show");
        return;
    }
    if (puppet) puppet->SetTrack(result.value());
}

GhostPuppet* GhostDirector::puppet() const { return puppet_.Get(); }

// Writes `track` only when it returns a frame, so the caller must not read it after null; it may
// itself be null. The result points into the track's own frames.
const GhostFrame* GhostDirector::FrameNow(const GhostTrack** track) const {
    const GhostPuppet* puppet = puppet_.Get();
    if (!puppet || !puppet->track() || puppet->LevelTime() <= 0.0 || !puppet->allowed()) return nullptr;
    const long long frame = puppet->FrameNow();
    if (frame < 0) return nullptr;
    const GhostFrame& f = puppet->track()->frames[static_cast<size_t>(frame)];
    if (!f.present) return nullptr;
    if (track) *track = puppet->track();
    return &f;
}

} // namespace kt
