#include "app/game/GameRunner.h"

#include "app/game/FrameStats.h"
#include "app/game/PadScript.h"
#include "app/game/RideRecorder.h"
#include "app/game/UiPointerAdapter.h"
#include "app/sim/ScriptPlayer.h"
#include "app/sim/SimScript.h"
#include "app/sim/SimTrace.h"
#include "app/sim/TempDir.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/BackendLog.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Screenshot.h"
#include "engine/platform/VirtualPad.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/GlBackend.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/DataDir.h"
#include "engine/services/Log.h"
#include "game/sounds/GameSounds.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>

namespace kt {

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A vsync that returns in less than this has not waited for any display: the loop paces itself instead.
constexpr double kNoDisplayWait = 0.002;
constexpr int kNoWaitFramesBeforePacing = 10;

// The log file in the data folder: this run's lines, the previous run's kept beside it.
std::shared_ptr<FileLogSink> OpenLogFile(const std::string& dataDir) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::create_directories(dataDir, ignored);
    const fs::path path = fs::path(dataDir) / "kickturn.log";
    fs::rename(path, fs::path(dataDir) / "kickturn.previous.log", ignored);
    auto sink = std::make_shared<FileLogSink>(path.string());
    return sink->IsOpen() ? sink : nullptr;
}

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

struct SdlQuitAtExit {
    ~SdlQuitAtExit() { SDL_Quit(); }
};

} // namespace

int RunGame(const GameOptions& options) {
    const Clock::time_point mainStart = Clock::now();
    SdlQuitAtExit sdlQuit; // last: after the window and the input layer let go of their subsystems

    TraceOutput output;
    if (std::string error; !output.Open(options.trace, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const bool scripted = !options.input.empty();
    if (scripted && !options.virtualPadScript.empty()) {
        std::fprintf(
            stderr, "--virtual-pad-script drives the real devices, which a ride script (--input) replaces\n");
        return 2;
    }

    // A scripted ride gets a fresh data folder unless told otherwise: a replay never changes the
    // player's own settings.
    std::optional<TempDir> temp;
    std::string dataDir = options.dataDir;
    if (dataDir.empty() && scripted) {
        temp.emplace("kickturn-replay");
        dataDir = temp->path();
        if (dataDir.empty()) {
            std::fprintf(stderr, "cannot make a temporary data folder\n");
            return 1;
        }
    }
    if (dataDir.empty()) dataDir = UserDataDir();

    // The game's lines to the log file (and the console with --verbose: no log text is shown to the
    // player); the back ends' lines to both, never to the trace.
    std::optional<ScopedLogSink> consoleSink, fileSink;
    std::optional<ScopedBackendSink> backendConsole, backendFile;
    if (options.verbose) consoleSink.emplace(std::make_shared<ConsoleLogSink>(LogLevel::Info));
    backendConsole.emplace(std::make_shared<ConsoleLogSink>(LogLevel::Info));
    if (auto file = OpenLogFile(dataDir)) {
        fileSink.emplace(file);
        backendFile.emplace(file);
    }

    WindowOptions windowOptions;
    windowOptions.size = options.windowSize;
    // A script's own frame times pace a replay; vsync would round them to the display's.
    windowOptions.vsync = !options.uncapped && !scripted;
    windowOptions.mouseIsFinger = options.touch;
    auto opened = Window::Open(windowOptions);
    if (!opened) {
        BackendLog::Error(opened.error().message);
        return 1;
    }
    std::unique_ptr<Window> window = std::move(opened).value();

    SimTrace trace(output.stream());
    int exitCode = 0;
    FrameStats stats;
    {
        EngineOptions engineOptions;
        engineOptions.dataDir = dataDir;
        Engine engine(engineOptions); // destroyed before the window: the GL back end needs its context

        Platform& platform = engine.Service<Platform>();
        platform.touchInput = options.touch;
        platform.windowed = true;
        Renderer& renderer = engine.Service<Renderer>();
        std::string glError;
        std::unique_ptr<RenderBackend> gl = CreateGlBackend(glError);
        if (!gl) {
            BackendLog::Error("render: ", glError);
            return 1;
        }
        TimedBackend* timed = nullptr;
        if (options.stats) {
            auto wrapped = std::make_unique<TimedBackend>(std::move(gl));
            timed = wrapped.get();
            gl = std::move(wrapped);
        }
        renderer.SetBackend(std::move(gl));
        renderer.SetDrawableSize(window->drawableSize());

        // Sound: the default device, else the silent loopback output; the game's clips and music.
        AudioSystem& audio = engine.Service<AudioSystem>();
        audio.Open();
        if (Status sounds = RegisterGameSounds(audio); !sounds)
            BackendLog::Error("audio: ", sounds.error().message);

        // From here on as the headless runner does it (SimRunner.cpp), so that a script gives its trace.
        ScopedLogSink traceSink(trace.MakeLogSink());
        InputSystem& input = engine.Service<InputSystem>();
        std::optional<Result<SimScript>> script;
        std::optional<ScriptPlayer> player;
        if (scripted) {
            script.emplace(LoadSimScript(options.input, input.actionMap()));
            if (!*script) {
                std::fprintf(stderr, "%s\n", script->error().message.c_str());
                return 2;
            }
            player.emplace(script->value());
            player->WriteSettings(engine.settings());
        } else {
            (void)input.StartSdlDevices(); // a failure is logged; the keyboard-less game still runs
        }
        // Pointers and menu navigation reach the interface only when the player drives: a replay's
        // input is its script alone.
        std::optional<UiPointerAdapter> uiPointers;
        if (!scripted) {
            uiPointers.emplace(engine.Service<UiSystem>());
            platform.pointerSink = &*uiPointers;
        }

        std::unique_ptr<VirtualPad> pad; // destroyed before the engine's input layer closes SDL's pads
        std::optional<PadScript> padScript;
        if (!options.virtualPadScript.empty()) {
            auto loaded = PadScript::Load(options.virtualPadScript);
            if (!loaded) {
                std::fprintf(stderr, "%s\n", loaded.error().message.c_str());
                return 2;
            }
            padScript.emplace(std::move(loaded).value());
            auto attached = VirtualPad::Attach();
            if (!attached) {
                BackendLog::Error(attached.error().message);
                return 1;
            }
            pad = std::move(attached).value();
        }

        RideRecorder recorder;
        const bool recording = !options.record.empty();
        if (recording) recorder.ReadSettings(engine.settings());

        trace.Attach();
        if (Status loaded = engine.scenes().LoadNow(options.scene); !loaded) {
            std::fprintf(stderr, "%s\n", loaded.error().message.c_str());
            trace.Detach();
            return 2;
        }

        std::optional<ScreenshotWriter> screenshots;
        std::map<long long, std::vector<std::string>> shotsAt;
        for (const auto& [frame, file] : options.screenshotsAt)
            shotsAt[frame].push_back(file);
        if (!shotsAt.empty() || !options.screenshot.empty()) screenshots.emplace();
        // Where the run may end at any frame (the window closed), every frame is kept for --screenshot.
        const bool endKnown = options.frames > 0 || scripted;
        Image lastImage;
        bool haveLastImage = false;

        ScriptedDevice& device = Input::GetScriptedDevice();
        FramePacer pacer;
        bool paceDespiteVsync = false;
        int framesWithoutWait = 0;
        Clock::time_point previousStart = Clock::now();
        pacer.Start();

        // One pass of the loop, one engine frame:
        //   1. the window's events: close requests, resizes (the renderer's drawable size), full screen,
        //      pointer and navigation input to the interface's seam. Keys, buttons and pads were copied
        //      for the input layer as SDL queued them; it reads them in step 3.
        //   2. the frame's time: the script's dt, or the real time since the previous frame began
        //      (the first frame: one period of targetFrameRate); the test pad's events for this frame
        //   3. Engine::Frame: devices, fixed steps, updates, late updates, draw submission
        //   4. the trace line, the recording of the frame's input, screenshots (the back buffer)
        //   5. the swap (waits for the display where vsync is on), then pacing: to the script's dt for a
        //      replay, to targetFrameRate without vsync; none with --uncapped
        for (long long frame = 0;; ++frame) {
            if (options.frames > 0 && frame >= options.frames) break;
            if (player && player->done()) break;
            window->PumpEvents(platform.pointerSink);
            if (window->closeRequested() || engine.quitRequested()) break;
            if (window->drawableSize() != renderer.drawableSize())
                renderer.SetDrawableSize(window->drawableSize());

            const Clock::time_point start = Clock::now();
            const double period = 1.0 / std::max(1, engine.targetFrameRate);
            double dt = frame == 0 ? period : Seconds(start - previousStart);
            previousStart = start;
            if (player) {
                Result<double> next = player->Next(device);
                if (!next) {
                    std::fprintf(stderr, "%s\n", next.error().message.c_str());
                    exitCode = 2;
                    break;
                }
                dt = next.value();
            }
            if (pad) padScript->Apply(frame, *pad);

            engine.Frame(dt);
            const Clock::time_point framed = Clock::now();
            trace.WriteRider();
            trace.NextFrame();
            if (recording) recorder.AddFrame(dt, input.GetPlayer(0).CaptureFrame());

            const bool lastFrame =
                (options.frames > 0 && frame + 1 >= options.frames) || (player && player->done());
            if (auto shots = shotsAt.find(frame); shots != shotsAt.end()) {
                Image image;
                if (renderer.backend().ReadPixels(image))
                    for (const std::string& file : shots->second)
                        screenshots->Save(file, image);
                shotsAt.erase(shots);
            }
            if (!options.screenshot.empty() && (lastFrame || !endKnown))
                haveLastImage = renderer.backend().ReadPixels(lastImage);

            window->Swap();
            const Clock::time_point swapped = Clock::now();
            if (frame == 0) {
                stats.FirstFramePresented(mainStart);
                BackendLog::Info(
                    "window: first frame presented ",
                    std::chrono::duration_cast<std::chrono::milliseconds>(swapped - mainStart).count(),
                    " ms after start");
            }
            if (timed)
                stats.AddFrame(start, Seconds(framed - start), timed->TakeDrawSeconds(),
                               Seconds(swapped - framed));

            if (options.uncapped) continue;
            if (player) {
                pacer.Wait(dt);
            } else if (!window->hasVsync() || paceDespiteVsync) {
                pacer.Wait(period);
            } else if (Seconds(swapped - start) < kNoDisplayWait &&
                       ++framesWithoutWait >= kNoWaitFramesBeforePacing) {
                paceDespiteVsync = true;
                BackendLog::Warning("window: the swap does not wait for the display; the game paces itself");
            } else if (Seconds(swapped - start) >= kNoDisplayWait) {
                framesWithoutWait = 0;
            }
        }
        trace.Detach();

        if (recording) {
            if (Status saved = recorder.Save(options.record); !saved) {
                std::fprintf(stderr, "%s\n", saved.error().message.c_str());
                exitCode = 1;
            }
        }
        if (screenshots) {
            if (!options.screenshot.empty()) {
                if (haveLastImage)
                    screenshots->Save(options.screenshot, std::move(lastImage));
                else
                    BackendLog::Error("window: no frame to save as ", options.screenshot);
            }
            for (const auto& [frame, files] : shotsAt)
                for (const std::string& file : files)
                    BackendLog::Warning("window: the run ended before frame ", frame, ": ", file,
                                        " not written");
            for (const std::string& failed : screenshots->Flush()) {
                BackendLog::Error("window: cannot write ", failed);
                exitCode = 1;
            }
        }
    }
    if (scripted) {
        const std::string summary = trace.Summary();
        std::fprintf(output.toStandardOutput() ? stderr : stdout, "%s\n", summary.c_str());
    }
    output.Flush();
    if (options.stats) std::printf("%s\n", stats.Line().c_str());
    return exitCode;
}

} // namespace kt
