#include "app/game/GameRunner.h"

#include "app/game/FrameStats.h"
#include "app/game/PadScript.h"
#include "app/game/UiPointerAdapter.h"
#include "app/replay/AttemptReplays.h"
#include "app/ride/RideLoop.h"
#include "app/stamp/ReplayStamp.h"
#include "app/viewer/ViewerWindow.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/BackendLog.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PlatformSession.h"
#include "engine/platform/Screenshot.h"
#include "engine/platform/SystemLanguage.h"
#include "engine/platform/VirtualPad.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/GlBackend.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/DataDir.h"
#include "engine/services/Log.h"
#include "engine/services/ReplayRequests.h"
#include "game/replay/ReplayLibrary.h"
#include "game/replay/ReplaysPage.h"
#include "game/sounds/GameSounds.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <thread>

namespace kt {

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A vsync that returns in less than this has not waited for any display: the loop paces itself instead.
constexpr double kNoDisplayWait = 0.002;
constexpr int kNoWaitFramesBeforePacing = 10;
// The log file's size bound: a busy ride logs about 2 MB an hour, so this keeps a few hours in the file
// and the one before it while the game runs for days.
constexpr long long kLogFileMaxBytes = 8ll << 20;

class ScopedBackendSink {
public:
    explicit ScopedBackendSink(std::shared_ptr<LogSink> sink) : sink_(std::move(sink)) {
        BackendLog::AddSink(sink_);
    }
    ~ScopedBackendSink() { BackendLog::RemoveSink(sink_.get()); }
    ScopedBackendSink(const ScopedBackendSink&) = delete;
    ScopedBackendSink& operator=(const ScopedBackendSink&) = delete;

private:
    std::shared_ptr<LogSink> sink_;
};

// Where the window's lines go: the game's to the log file in the data folder (and the console with
// --verbose; otherwise the ride puts only problems there), the back ends' to the console and the file,
// never to the trace. The file is this run's, the previous run's kept beside it, and rotates at a bound.
class WindowLogs {
public:
    WindowLogs(const std::string& dataDir, bool verbose) {
        namespace fs = std::filesystem;
        if (verbose) console_.emplace(std::make_shared<ConsoleLogSink>(LogLevel::Info));
        backendConsole_.emplace(std::make_shared<ConsoleLogSink>(LogLevel::Info));
        std::error_code ignored;
        fs::create_directories(dataDir, ignored);
        const fs::path path = fs::path(dataDir) / "kickturn.log";
        const fs::path previous = fs::path(dataDir) / "kickturn.previous.log";
        fs::rename(path, previous, ignored);
        auto file = std::make_shared<FileLogSink>(path.string(), previous.string(), kLogFileMaxBytes);
        if (!file->IsOpen()) return;
        file_.emplace(file);
        backendFile_.emplace(file);
    }

private:
    std::optional<ScopedLogSink> console_, file_;
    std::optional<ScopedBackendSink> backendConsole_, backendFile_;
};

// The screenshots asked for, taken from the back buffer and written on a worker thread.
class Screenshots {
public:
    explicit Screenshots(const GameOptions& options) : last_(options.screenshot) {
        for (const auto& [frame, file] : options.screenshotsAt)
            at_[frame].push_back(file);
        if (!at_.empty() || !last_.empty()) writer_.emplace();
    }
    Status CheckPaths() const {
        if (!last_.empty())
            if (Status s = CheckOutputPath(last_, "the screenshot"); !s) return s;
        for (const auto& [frame, files] : at_)
            for (const std::string& file : files)
                if (Status s = CheckOutputPath(file, "the screenshot"); !s) return s;
        return Success();
    }
    // After frame `frame` was drawn; `last` where it may be the run's last frame.
    void Take(long long frame, bool last, RenderBackend& backend) {
        if (auto shots = at_.find(frame); shots != at_.end()) {
            Image image;
            if (backend.ReadPixels(image))
                for (const std::string& file : shots->second)
                    writer_->Save(file, image);
            at_.erase(shots);
        }
        if (!last_.empty() && last) haveLast_ = backend.ReadPixels(lastImage_);
    }
    // Writes the last frame and waits for the worker; false when a file could not be written.
    bool Finish() {
        if (!writer_) return true;
        bool ok = true;
        if (!last_.empty()) {
            if (haveLast_)
                writer_->Save(last_, std::move(lastImage_));
            else
                BackendLog::Error("window: no frame to save as ", last_);
        }
        for (const auto& [frame, files] : at_)
            for (const std::string& file : files)
                BackendLog::Warning("window: the run ended before frame ", frame, ": ", file, " not written");
        for (const std::string& failed : writer_->Flush()) {
            BackendLog::Error("window: ", failed);
            ok = false;
        }
        return ok;
    }

private:
    std::string last_;
    std::map<long long, std::vector<std::string>> at_;
    std::optional<ScreenshotWriter> writer_;
    Image lastImage_;
    bool haveLast_ = false;
};

// The screenshots the game asks for (its screenshot key): each named from the wall clock's date and
// time, written under screenshots/ in the data folder on a worker thread and reported in the back-end
// log. The game sees neither the clock nor the name, so its trace is the same with or without them.
class RequestedScreenshots {
public:
    RequestedScreenshots(Engine& engine, std::string dataDir)
        : requests_(engine.Service<ScreenshotRequests>()),
          folder_(std::filesystem::path(dataDir) / "screenshots") {
        requests_.SetSaver([this](int captureId, const Image& pixels) { Save(captureId, pixels); });
    }
    ~RequestedScreenshots() { requests_.SetSaver({}); }
    RequestedScreenshots(const RequestedScreenshots&) = delete;
    RequestedScreenshots& operator=(const RequestedScreenshots&) = delete;

    // Waits for the files; a file that could not be written is said, the run's exit code stays.
    void Finish() {
        if (!writer_) return;
        for (const std::string& failed : writer_->Flush())
            BackendLog::Error("screenshot: ", failed);
    }

private:
    // Inside the frame's drawing pass: names the file and hands a copy of the pixels to the worker.
    void Save(int captureId, const Image& pixels) {
        std::error_code error;
        std::filesystem::create_directories(folder_, error);
        if (error) {
            BackendLog::Error("screenshot: cannot make the folder ", folder_.string(), " (", error.message(),
                              "); capture ", captureId, " not saved");
            return;
        }
        const std::string path = (folder_ / FreeName()).string();
        if (!writer_) writer_.emplace();
        writer_->Save(path, pixels);
        BackendLog::Info("screenshot: capture ", captureId, " saved as ", path);
    }
    // "Kickturn_2027-01-02_14-30-05.png" in local time; a second one within the same second, or a name
    // already on disk, gets "_2", "_3", ...
    std::string FreeName() {
        const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        std::tm local{};
        localtime_r(&now, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "Kickturn_%Y-%m-%d_%H-%M-%S", &local);
        std::string name = std::string(stamp) + ".png";
        for (int n = 2; given_.count(name) || std::filesystem::exists(folder_ / name); ++n)
            name = std::string(stamp) + "_" + std::to_string(n) + ".png";
        given_.insert(name);
        return name;
    }

    ScreenshotRequests& requests_;
    std::filesystem::path folder_;
    std::set<std::string> given_; // names handed out this run (their files may not be written yet)
    std::optional<ScreenshotWriter> writer_;
};

RideOptions RideOptionsOf(const GameOptions& options) {
    RideOptions ride;
    ride.scene = options.scene;
    ride.script = options.input;
    ride.trace = options.trace;
    ride.record = options.record;
    ride.ghost = options.ghost;
    ride.dataDir = options.dataDir;
    ride.frames = options.frames;
    ride.problemsToConsole = !options.verbose; // --verbose shows every line there already
    return ride;
}

// Where the player's replays are kept: replays/ in the data folder.
std::string ReplaysFolder(const GameOptions& options) {
    return (std::filesystem::path(options.dataDir.empty() ? UserDataDir() : options.dataDir) / kReplaysFolder)
        .string();
}

// What the game's components read of the platform, before the scene loads.
void SetPlatformFacts(Engine& engine, const GameOptions& options) {
    // The player's own game can open the replay viewer; a scripted or recorded ride plays as headless.
    if (options.input.empty() && options.record.empty()) {
        ReplayRequests& replays = engine.Service<ReplayRequests>();
        replays.folder = ReplaysFolder(options);
        replays.isStale = [](const std::string& file, const std::string& scene) {
            return IsStaleFile(file, scene);
        };
    }
    Platform& platform = engine.Service<Platform>();
    platform.touchInput = options.touch;
    platform.windowed = true;
    // Only the player's own start follows the system's language: a script or a recording starts in
    // English (or its settings' language), so it traces the same on any machine.
    if (options.input.empty() && options.record.empty())
        platform.systemLanguages = SystemPreferredLanguages();
}

// Sound: the default device, else the silent loopback output, with the game's clips and music.
void OpenSound(Engine& engine) {
    AudioSystem& audio = engine.Service<AudioSystem>();
    audio.Open();
    if (Status sounds = RegisterGameSounds(audio); !sounds)
        BackendLog::Error("audio: ", sounds.error().message);
}

// Drawing in the window: the GL back end (timed for --stats) and the drawable size. The error of a back
// end the game cannot run without.
Status AttachDrawing(Engine& engine, const Window& window, const GameOptions& options, TimedBackend*& timed) {
    std::string glError;
    std::unique_ptr<RenderBackend> gl = CreateGlBackend(glError);
    if (!gl) return LoadError{"render: " + glError};
    if (options.stats) {
        auto wrapped = std::make_unique<TimedBackend>(std::move(gl));
        timed = wrapped.get();
        gl = std::move(wrapped);
    }
    Renderer& renderer = engine.Service<Renderer>();
    renderer.SetBackend(std::move(gl));
    renderer.SetDrawableSize(window.drawableSize());
    return Success();
}

// The window's frames around the ride's steps: events, the wall clock, the test pad, screenshots, the
// swap and pacing.
class WindowFrames {
public:
    WindowFrames(const GameOptions& options, Window& window, Engine& engine, Clock::time_point mainStart)
        : options_(options), window_(window), engine_(engine), mainStart_(mainStart) {}

    // One pass of the loop, one engine frame:
    //   1. the window's events: close requests, resizes (the renderer's drawable size), full screen,
    //      pointer and navigation input to the interface's seam. Keys, buttons and pads were copied
    //      for the input layer as SDL queued them; it reads them in step 3.
    //      (The test pad's events for the frame are set just before, so that this pump queues them.)
    //   2. the frame's time: the real time since the previous frame began (the first frame: one period of
    //      targetFrameRate), which a script's dt replaces
    //   3. the ride's step: the script's frame, Engine::Frame (devices, fixed steps, updates, late
    //      updates, draw submission), the trace line, the recording of the frame's input
    //   4. screenshots (the back buffer)
    //   5. the swap (waits for the display where vsync is on), then pacing: to the script's dt for a
    //      replay, to targetFrameRate without vsync; none with --uncapped
    // The ride ends with its frames, its script or Engine::Quit, or when the window is closed.
    void Run(RideLoop& ride, Screenshots& screenshots, VirtualPad* pad, PadScript* padScript,
             TimedBackend* timed) {
        Renderer& renderer = engine_.Service<Renderer>();
        PointerSink* const& pointers = engine_.Service<Platform>().pointerSink;
        // Where the run may end at any frame (the window closed), every frame is kept for --screenshot.
        const bool endKnown = options_.frames > 0 || ride.scripted();
        Clock::time_point previousStart = Clock::now();
        pacer_.Start();
        while (ride.Continues()) {
            // The test pad's events for this frame first, so that the window's pump below queues them
            // and the interface and the input layer both see them in this frame.
            if (pad) padScript->Apply(ride.frame(), *pad);
            window_.PumpEvents(pointers);
            if (window_.closeRequested()) break;
            // The settings' full-screen request, when it changes (F11 still switches on its own).
            if (const bool asked = engine_.Service<Platform>().fullScreen; asked != fullScreenAsked_)
                window_.SetFullscreen(fullScreenAsked_ = asked);
            if (window_.drawableSize() != renderer.drawableSize())
                renderer.SetDrawableSize(window_.drawableSize());

            const long long frame = ride.frame();
            const Clock::time_point start = Clock::now();
            // A target of 0 is no cap: no pacing, and the first frame stands for a 60th of a second.
            const double period = engine_.targetFrameRate > 0 ? 1.0 / engine_.targetFrameRate : 0.0;
            const double wall =
                frame == 0 ? (period > 0.0 ? period : 1.0 / 60.0) : Seconds(start - previousStart);
            previousStart = start;

            if (!ride.Step(wall)) break;
            // A replay the game asked to watch ends the ride here (RunGame opens the viewer).
            if (engine_.Service<ReplayRequests>().pending()) break;
            const Clock::time_point framed = Clock::now();
            screenshots.Take(frame, !endKnown || !ride.Continues(), renderer.backend());

            window_.Swap();
            const Clock::time_point swapped = Clock::now();
            if (frame == 0) {
                stats_.FirstFramePresented(mainStart_);
                BackendLog::Info(
                    "window: first frame presented ",
                    std::chrono::duration_cast<std::chrono::milliseconds>(swapped - mainStart_).count(),
                    " ms after start");
            }
            if (timed)
                stats_.AddFrame(start, Seconds(framed - start), timed->TakeDrawSeconds(),
                                Seconds(swapped - framed));
            Pace(ride, period, Seconds(swapped - start));
        }
    }
    const FrameStats& stats() const { return stats_; }

private:
    // A replay waits for its own frame time; the player's game for the period where vsync does not wait
    // or where the frame-rate target is below the display's rate. A target of 0 never waits.
    void Pace(const RideLoop& ride, double period, double frameSeconds) {
        if (options_.uncapped) return;
        if (ride.scripted()) {
            pacer_.Wait(ride.lastFrameSeconds());
        } else if (!window_.hasVsync() || paceDespiteVsync_) {
            pacer_.Wait(period);
        } else if (const int cap = engine_.targetFrameRate; cap > 0 && cap < window_.refreshRate()) {
            // A frame-rate cap below the display's rate: the display alone would exceed it.
            pacer_.Wait(period);
        } else if (frameSeconds < kNoDisplayWait && ++framesWithoutWait_ >= kNoWaitFramesBeforePacing) {
            paceDespiteVsync_ = true;
            BackendLog::Warning("window: the swap does not wait for the display; the game paces itself");
        } else if (frameSeconds >= kNoDisplayWait) {
            framesWithoutWait_ = 0;
        }
    }

    const GameOptions& options_;
    Window& window_;
    Engine& engine_;
    Clock::time_point mainStart_;
    FrameStats stats_;
    FramePacer pacer_;
    bool paceDespiteVsync_ = false;
    bool fullScreenAsked_ = false;
    int framesWithoutWait_ = 0;
};

} // namespace

// One ride of the game in the window (opened here unless it is open already); a replay the game asks
// to watch ends the ride and is handed back in `watch`.
int RunGameOnce(const GameOptions& options, std::unique_ptr<Window>& window,
                std::optional<ReplayRequests::Request>& watch) {
    const Clock::time_point mainStart = Clock::now();
    const bool scripted = !options.input.empty();
    if (scripted && !options.virtualPadScript.empty()) {
        std::fprintf(
            stderr, "--virtual-pad-script drives the real devices, which a ride script (--input) replaces\n");
        return 2;
    }
    // Declared before the ride, so that they outlive its engine: the log files hear its teardown, the GL
    // back end lets go of its context before the window does.
    std::optional<WindowLogs> logs;
    AttemptReplays replays; // outlives the ride
    RideLoop ride(RideOptionsOf(options));
    ride.Listen(&replays);
    Screenshots screenshots(options);

    // 1. The outputs can be written; the data folder and its log file.
    if (!ride.CheckOutputs()) return ride.Finish();
    if (Status s = screenshots.CheckPaths(); !s) return ride.Abort(1, s.error().message);
    logs.emplace(ride.dataDir(), options.verbose);

    // 2. The engine, its content and the scripts, all read before the window opens.
    if (!ride.Start()) return ride.Finish();
    std::optional<PadScript> padScript;
    if (!options.virtualPadScript.empty()) {
        auto loaded = PadScript::Load(options.virtualPadScript);
        if (!loaded) return ride.Abort(2, loaded.error().message);
        padScript.emplace(std::move(loaded).value());
    }

    // 3. The window; meanwhile, on a worker, sound and the scene. Neither needs the window (meshes reach
    // the GL back end at their first draw, the drawable size is first read by a frame), and the main
    // thread touches neither the engine nor the ride until the worker is joined: opening the window is
    // most of the start-up, so the scene's load costs the first frame nothing. The load is the same
    // sequence of steps on whichever thread, so the trace is the same.
    WindowOptions windowOptions;
    windowOptions.size = options.windowSize;
    // A script's own frame times pace a replay; vsync would round them to the display's.
    windowOptions.vsync = !options.uncapped && !scripted;
    windowOptions.mouseIsFinger = options.touch;
    Engine& engine = ride.engine();
    SetPlatformFacts(engine, options);
    bool loaded = false;
    std::thread loader([&] {
        OpenSound(engine);
        loaded = ride.Load();
    });
    auto opened = window ? Result<std::unique_ptr<Window>>(std::move(window)) : Window::Open(windowOptions);
    loader.join();
    if (!opened) {
        BackendLog::Error(opened.error().message);
        return ride.Abort(1);
    }
    window = std::move(opened).value();
    if (!loaded) return ride.Finish();
    TimedBackend* timed = nullptr;
    if (Status s = AttachDrawing(engine, *window, options, timed); !s) {
        BackendLog::Error(s.error().message);
        return ride.Abort(1);
    }

    // 4. The player's devices, unless a script drives. Pointers and menu navigation reach the interface
    // only when the player drives: a replay's input is its script alone.
    std::optional<UiPointerAdapter> uiPointers;
    std::unique_ptr<VirtualPad> pad; // destroyed before the engine's input layer closes SDL's pads
    if (!scripted) {
        // The window pumps SDL's events at each frame's start: the input layer takes what that pump
        // queued, so a Submit and the key behind it reach the same frame. A failure is logged; the game
        // still runs.
        (void)engine.Service<InputSystem>().StartSdlDevices(/*pumpEvents=*/false);
        uiPointers.emplace(engine.Service<UiSystem>());
        engine.Service<Platform>().pointerSink = &*uiPointers;
    }
    if (padScript) {
        auto attached = VirtualPad::Attach();
        if (!attached) {
            BackendLog::Error(attached.error().message);
            return ride.Abort(1);
        }
        pad = std::move(attached).value();
    }

    // 5. The frames; the game's own screenshot requests are served while they run.
    RequestedScreenshots requested(engine, ride.dataDir());
    WindowFrames frames(options, *window, engine, mainStart);
    frames.Run(ride, screenshots, pad.get(), padScript ? &*padScript : nullptr, timed);

    // A replay to watch: a result page's attempt ends with a scene load (the level again, where leaving
    // the viewer returns), which writes it; the ride then goes with its engine.
    watch = engine.Service<ReplayRequests>().Take();
    if (watch && watch->file.empty()) (void)engine.scenes().LoadNow(watch->scene);

    // 6. The outputs.
    requested.Finish();
    if (!screenshots.Finish()) ride.EndWith(1);
    const int exitCode = ride.Finish();
    if (options.stats) std::printf("%s\n", frames.stats().Line().c_str());
    return exitCode;
}

int RunGame(const GameOptions& options) {
    const PlatformSession platform; // last: after the window, the pad and the input layer
    std::unique_ptr<Window> window;
    GameOptions ride = options;
    for (;;) {
        std::optional<ReplayRequests::Request> watch;
        const int exitCode = RunGameOnce(ride, window, watch);
        if (!watch || !window || exitCode != 0) return exitCode;
        // The viewer in the same window; leaving it returns to the level, or to the menu's replays page.
        ViewerWindowOptions viewing;
        viewing.file = watch->file.empty() ? NewestAttempt(ReplaysFolder(ride), watch->scene) : watch->file;
        viewing.scene = watch->scene;
        viewing.uncapped = options.uncapped;
        bool closed = false;
        if (viewing.file.empty())
            BackendLog::Warning("viewer: no replay of ", watch->scene, " in ", ReplaysFolder(ride));
        else if (RunViewerIn(*window, viewing, closed); closed)
            return 0;
        ride.scene = watch->from == "menu" ? "MainMenu" : watch->scene;
        ReplaysPage::openOnStart = watch->from == "menu";
        // The outputs and the test pad were the first ride's.
        ride.frames = 0;
        ride.trace.clear();
        ride.screenshot.clear();
        ride.screenshotsAt.clear();
        ride.virtualPadScript.clear();
    }
}

} // namespace kt
