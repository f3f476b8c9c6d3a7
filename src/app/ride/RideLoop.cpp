#include "app/ride/RideLoop.h"

#include "engine/core/Time.h"
#include "engine/core/UserStatsReplies.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/DataDir.h"
#include "engine/services/LocalStatsService.h"
#include "engine/services/Localization.h"
#include "engine/services/Log.h"
#include "engine/services/Random.h"
#include "engine/services/SettingsStore.h"
#include "engine/services/UserStats.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/StoredSettings.h"
#include "game/presentation/achievements/AchievementCatalog.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace kt {

namespace fs = std::filesystem;

namespace {

// The content every ride needs whatever its scene: a broken action map would leave the rider without
// controls (and its script's actions unknown), a broken layer list would put the park's surfaces on no
// layer. The scene's own files are checked by its load. The engine and its input layer keep the first
// problem of each file they read at their start; a ride refuses any.
Status CheckContent(Engine& engine) {
    if (!engine.contentStatus()) return engine.contentStatus();
    if (Status actions = engine.Service<InputSystem>().actionMapStatus(); !actions) return actions;
    // The language tables, read here once for the whole run: a broken one would show its texts in
    // English without a word. A content folder without tables shows every text as its key.
    std::error_code ignored;
    if (fs::exists(engine.ContentPath("locales"), ignored)) {
        const std::vector<std::string> problems = engine.Service<Localization>().LoadFolder(
            engine.ContentPath("locales"), engine.ContentDisplayPath("locales"));
        if (!problems.empty()) return LoadError{problems.front()};
    }
    // What the statistics service keeps and the achievements page lists.
    if (Status achievements = engine.Service<AchievementCatalog>().status(); !achievements)
        return achievements;
    return Success();
}

// A scene name that is neither in the build list nor a file: the message lists the names there are.
std::optional<std::string> UnknownScene(Engine& engine, const std::string& scene) {
    const SceneManager& scenes = engine.scenes();
    std::error_code ignored;
    if (scenes.BuildIndexOf(scene) >= 0 || fs::exists(scene, ignored) ||
        fs::exists(engine.ContentPath("scenes/" + scene + ".json"), ignored))
        return std::nullopt;
    std::string names;
    for (const std::string& name : scenes.buildList())
        names += (names.empty() ? "" : ", ") + name;
    if (names.empty())
        return "no scene named '" + scene + "', and " + engine.ContentDisplayPath("build.json") +
               " lists none";
    return "no scene named '" + scene + "'; the scenes are " + names + " (" +
           engine.ContentDisplayPath("build.json") + "), or give a scene file";
}

// The keys held now that drive no action: those the game can only read directly. The bound ones are
// recorded as the actions they drive.
std::vector<Key> UnboundHeldKeys(const InputSystem& input) {
    std::vector<Key> keys = input.HeldKeys();
    if (keys.empty()) return keys;
    std::erase_if(keys, [&](Key key) {
        const auto bound = [&](const Element& e) {
            return e.kind == ElementKind::Key && e.code == static_cast<int>(key);
        };
        for (const Binding& b : input.actionMap().bindings())
            if (bound(b.element) || (b.negative && bound(*b.negative))) return true;
        return false;
    });
    return keys;
}

} // namespace

Status CheckOutputPath(const std::string& path, const std::string& what) {
    std::error_code ignored;
    const bool existed = fs::exists(path, ignored);
    // Opened to append, so that a file already there is left as it is until the ride writes it.
    std::ofstream probe(path, std::ios::binary | std::ios::app);
    if (!probe) return LoadError{path + ": cannot write " + what + " (" + std::strerror(errno) + ")"};
    probe.close();
    if (!existed) fs::remove(path, ignored);
    return Success();
}

RideLoop::RideLoop(RideOptions options) : options_(std::move(options)) {}

RideLoop::~RideLoop() {
    // The trace follows the engine's settings store: let go of it before the engine goes.
    if (trace_) trace_->Detach();
}

bool RideLoop::Fail(int exitCode, const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return EndWith(exitCode);
}

bool RideLoop::EndWith(int exitCode) {
    if (exitCode_ == 0) exitCode_ = exitCode;
    return false;
}

int RideLoop::Abort(int exitCode, const std::string& message) {
    if (!message.empty()) Fail(exitCode, message);
    EndWith(exitCode);
    return Finish();
}

bool RideLoop::CheckOutputs() {
    if (std::string error; !output_.Open(options_.trace, error)) return Fail(1, error);
    trace_.emplace(output_.stream());
    if (!options_.record.empty())
        if (Status s = CheckOutputPath(options_.record, "the recording"); !s)
            return Fail(1, s.error().message);
    if (!options_.ghostTrack.empty())
        if (Status s = CheckOutputPath(options_.ghostTrack, "the ghost track"); !s)
            return Fail(1, s.error().message);
    // A scripted ride gets a fresh data folder unless told otherwise: a replay never changes the
    // player's own settings.
    dataDir_ = options_.dataDir;
    if (dataDir_.empty() && scripted()) {
        temp_.emplace("kickturn-ride");
        dataDir_ = temp_->path();
        if (dataDir_.empty()) return Fail(1, "cannot make a temporary data folder");
    }
    if (dataDir_.empty()) dataDir_ = UserDataDir();
    return true;
}

bool RideLoop::Start() {
    EngineOptions engineOptions;
    engineOptions.dataDir = dataDir_;
    engineOptions.inMemorySettings = options_.watching;
    engine_ = std::make_unique<Engine>(engineOptions);
    if (Status content = CheckContent(*engine_); !content) return Fail(2, content.error().message);
    if (auto unknown = UnknownScene(*engine_, options_.scene)) return Fail(2, *unknown);
    if (scripted()) {
        Result<SimScript> script =
            LoadSimScript(options_.script, engine_->Service<InputSystem>().actionMap());
        if (!script) return Fail(2, script.error().message);
        script_.emplace(std::move(script).value());
        player_.emplace(*script_);
    }
    // A ghost's script is checked like the ride's, so that a bad one is refused before anything runs.
    if (!options_.ghost.empty())
        if (Result<SimScript> ghost =
                LoadSimScript(options_.ghost, engine_->Service<InputSystem>().actionMap());
            !ghost)
            return Fail(2, ghost.error().message);
    return true;
}

bool RideLoop::Load() {
    if (options_.problemsToConsole) problems_.emplace(std::make_shared<ProblemConsoleSink>());
    traceSink_.emplace(trace_->MakeLogSink());
    // Opened now rather than by the first reader, so that a store that cannot keep settings says so
    // (on the console, above) before the ride.
    SettingsStore& settings = engine_->settings();
    if (player_) {
        player_->WriteSettings(settings);
        player_->SetDevices();
    }
    if (!options_.record.empty()) recorder_.ReadSettings(settings);
    StoredSettings::ApplyAtStart(); // after the script's settings, which may choose the language

    trace_->Attach();
    trace_->FollowSettings(settings);
    // The local statistics service lives beside the settings (in memory when they do). Its clock only
    // dates unlocks, which the trace never shows.
    UserStats& stats = engine_->Service<UserStatsReplies>().stats();
    if (!stats.Initialised() && !options_.watching) {
        const auto now = [] {
            return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                            std::chrono::system_clock::now().time_since_epoch())
                                            .count());
        };
        LocalStatsService::Declaration declared = engine_->Service<AchievementCatalog>().Declaration();
        stats.Install(settings.IsPersistent()
                          ? LocalStatsService::Open(fs::path(settings.path()).parent_path().string(),
                                                    std::move(declared), now)
                          : LocalStatsService::OpenInMemory(std::move(declared), now));
    }
    trace_->FollowStats(stats);
    if (listener_) listener_->BeforeLoad(*this);
    // A kept attempt began in the middle of a run: its clocks are where they stood when its scene
    // loaded (so that what the load schedules falls due as it did), its random stream where it stood
    // once the load was done (the load's own draws are the scene's).
    const SimReplayStart* start =
        script_ && script_->replay && script_->replay->start ? &*script_->replay->start : nullptr;
    if (start) {
        Time::state() = start->clocks;
        Time::state().inFixedTimeStep = false;
    }
    // The ghost's own run has no ghost: it records its track.
    if (!options_.ghostTrack.empty()) {
        ghostRecorder_.emplace();
        ghostRecorder_->Attach();
    } else {
        GhostDirector::Options ghosts;
        ghosts.ghost = options_.ghost;
        ghosts.scene = options_.scene;
        ghosts.dataDir = dataDir_;
        ghosts.wait = scripted();
        ghosts.program = options_.ghostProgram;
        ghosts_.emplace(std::move(ghosts));
        ghosts_->Attach();
    }
    if (Status loaded = engine_->scenes().LoadNow(options_.scene); !loaded)
        return Fail(2, loaded.error().message);
    if (start) Random::SetState(start->random);
    loaded_ = true;
    if (listener_) listener_->Loaded(*this);
    return true;
}

bool RideLoop::Continues() const {
    if (!loaded_ || exitCode_ != 0 || engine_->quitRequested()) return false;
    if (options_.frames > 0 && frame() >= options_.frames) return false;
    return !player_ || !player_->done();
}

bool RideLoop::Step(double wallSeconds) {
    if (ghosts_) ghosts_->Poll();
    double dt = wallSeconds;
    if (player_) {
        Result<double> next = player_->Next(Input::GetScriptedDevice());
        if (!next) return Fail(2, next.error().message);
        dt = next.value();
    }
    lastDt_ = dt;
    engine_->Frame(dt);
    trace_->WriteRider();
    if (ghosts_) {
        const GhostTrack* track = nullptr;
        if (const GhostFrame* ghost = ghosts_->FrameNow(&track)) trace_->WriteGhost(*track, *ghost);
    }
    if (ghostRecorder_) ghostRecorder_->Sample();
    trace_->NextFrame();
    if (options_.record.empty() && !listener_) return true;
    InputSystem& input = engine_->Service<InputSystem>();
    const std::vector<UiSystem::Step>& steps = engine_->Service<UiSystem>().stepsThisFrame();
    const FrameInput captured = input.GetPlayer(0).CaptureFrame();
    const std::vector<Key> keys = UnboundHeldKeys(input);
    if (!options_.record.empty()) {
        // A click names its button by path; where a namesake comes first the replay would click that
        // one. Said once on the console (not in the trace, which the replay must match).
        for (const UiSystem::Step& step : steps)
            if (step.kind == UiSystem::Step::Kind::Click && !warnedAmbiguousClick_)
                if (GameObject* clicked = step.object.Get();
                    clicked && engine_->world().Find(step.path) != clicked) {
                    std::fprintf(
                        stderr,
                        "recording: frame %lld: '%s' names more than one object; the replay will click "
                        "the first of them\n",
                        frame() - 1, step.path.c_str()); // the frame just run
                    warnedAmbiguousClick_ = true;
                }
        recorder_.AddFrame(dt, captured, steps, keys);
    }
    if (listener_) listener_->Frame(*this, dt, captured, steps, keys);
    return true;
}

int RideLoop::Finish() {
    if (loaded_ && listener_) listener_->Finished(*this);
    traceSink_.reset();
    if (trace_) trace_->Detach();
    if (ghosts_) ghosts_->Detach();
    if (ghostRecorder_) {
        ghostRecorder_->Detach();
        if (loaded_)
            if (Status saved = ghostRecorder_->Save(options_.ghostTrack); !saved)
                Fail(1, saved.error().message);
    }
    if (loaded_ && !options_.record.empty())
        if (Status saved = recorder_.Save(options_.record); !saved) Fail(1, saved.error().message);
    if (loaded_ && scripted() && !options_.watching) {
        std::FILE* summaryOut = output_.toStandardOutput() ? stderr : stdout;
        std::fprintf(summaryOut, "%s\n", trace_->Summary().c_str());
        if (std::fflush(summaryOut) != 0)
            Fail(1, std::string("cannot write the summary: ") + std::strerror(errno));
    }
    if (Status closed = output_.Close(trace_ ? trace_->writeError() : 0); !closed)
        Fail(1, closed.error().message);
    return exitCode_;
}

} // namespace kt
