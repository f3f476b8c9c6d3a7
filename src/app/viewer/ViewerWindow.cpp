#include "app/viewer/ViewerWindow.h"

#include "app/stamp/ReplayStamp.h"
#include "app/viewer/ReplayViewer.h"
#include "app/viewer/ViewerObjects.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/BackendLog.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PlatformSession.h"
#include "engine/platform/PointerSink.h"
#include "engine/platform/Screenshot.h"
#include "engine/platform/WatchDevices.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/GlBackend.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/UiSystem.h"
#include "game/replay/ReplayCamera.h"
#include "game/replay/ReplayViewerControls.h"
#include "game/sounds/GameSounds.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

namespace kt {

namespace {

using Clock = std::chrono::steady_clock;

// A pointer that moves less than this between down and up is a tap, not a drag (drawable pixels).
constexpr float kTapSlop = 12.0f;
// Degrees the orbit turns per pixel dragged, and per second at a full stick.
constexpr float kDragDegreesPerPixel = 0.3f;
constexpr float kStickDegreesPerSecond = 120.0f;
// Zoom per wheel click, and per second at a full trigger.
constexpr float kWheelZoom = 0.9f;
constexpr float kTriggerZoomPerSecond = 2.0f;
constexpr double kSkipSeconds = 5.0;
// Degrees the orbit starts turned from the ride camera's heading, so that it shows another side at once.
constexpr float kOrbitStartTurn = 50.0f;

// The window's drawing, off while the ride's frames run: of the frames one window frame runs (two at
// 2x, none while paused) only the last state is drawn, once, after them.
class ViewerBackend final : public RenderBackend {
public:
    explicit ViewerBackend(std::unique_ptr<RenderBackend> inner) : inner_(std::move(inner)) {}
    std::string name() const override { return inner_->name(); }
    void Draw(const RenderFrame& frame) override {
        if (drawing) inner_->Draw(frame);
    }
    bool ReadPixels(Image& out) override { return inner_->ReadPixels(out); }
    RenderStats stats() const override { return inner_->stats(); }
    bool drawsFrames() const override { return drawing; }

    bool drawing = false;

private:
    std::unique_ptr<RenderBackend> inner_;
};

// The camera the watcher chose, kept across the rides a seek makes.
struct CameraChoice {
    ReplayCamera::Mode mode = ReplayCamera::Mode::Rig;
    float yaw = 0.0f, pitch = 22.0f, distance = 5.0f;
    bool yawFromRig = true; // the orbit starts behind the rig's view the first time
};

// Pointers: on a button of the controls they press it (acted at release on the same button);
// elsewhere one drags the orbit round and two pinch its distance. A tap where nothing is, while the
// controls are hidden, shows them again.
class ViewerPointers final : public PointerSink {
public:
    std::function<ReplayViewerControls*()> controls;
    std::vector<std::string> actions; // taken by the loop each frame
    float dragYaw = 0.0f, dragPitch = 0.0f, pinch = 1.0f;

    void PointerDown(int id, glm::vec2 p) override {
        Down& d = down_[id];
        d = {p, p, {}, false};
        if (ReplayViewerControls* c = controls()) d.control = c->ControlAt(p);
    }
    void PointerMove(int id, glm::vec2 p) override {
        auto it = down_.find(id);
        if (it == down_.end()) return;
        Down& d = it->second;
        if (!d.control.empty()) return;
        if (glm::length(p - d.start) > kTapSlop) d.dragged = true;
        if (down_.size() == 2) {
            // Pinch: the ratio of the fingers' spread before and after this move.
            const Down& other =
                (down_.begin()->first == id ? std::next(down_.begin()) : down_.begin())->second;
            const float before = glm::length(d.last - other.last), after = glm::length(p - other.last);
            if (before > 1.0f && after > 1.0f) pinch *= before / after;
        } else {
            dragYaw += (p.x - d.last.x) * kDragDegreesPerPixel;
            dragPitch += (p.y - d.last.y) * kDragDegreesPerPixel;
        }
        d.last = p;
    }
    void PointerUp(int id, glm::vec2 p) override {
        auto it = down_.find(id);
        if (it == down_.end()) return;
        const Down d = it->second;
        down_.erase(it);
        ReplayViewerControls* c = controls();
        if (!d.control.empty()) {
            if (c && c->ControlAt(p) == d.control) actions.push_back(d.control);
        } else if (!d.dragged && c && !c->shown()) {
            actions.push_back("hide");
        }
    }
    void Navigate(int, int) override {}
    void Submit(PressSource) override {}
    void Cancel(PressSource) override {}
    void Reset() { down_.clear(); }

private:
    struct Down {
        glm::vec2 start, last;
        std::string control;
        bool dragged = false;
    };
    std::map<int, Down> down_;
};

// The keys and pad buttons of each action.
void ReadDevices(const WatchDevices& w, std::vector<std::string>& actions) {
    struct Binding {
        const char* action;
        Key key;
        PadButton pad;
    };
    for (const Binding& b :
         {Binding{"play", Key::Space, PadButton::A}, Binding{"restart", Key::R, PadButton::X},
          Binding{"speed", Key::S, PadButton::RightShoulder}, Binding{"skip", Key::F, PadButton::DpadRight},
          Binding{"camera", Key::C, PadButton::Y}, Binding{"hide", Key::H, PadButton::Back},
          Binding{"back", Key::Escape, PadButton::B}})
        if (w.KeyPressed(b.key) || w.PadPressed(b.pad)) actions.push_back(b.action);
    if (w.KeyPressed(Key::Backspace)) actions.push_back("back");
}

ReplayCamera::Mode ModeNamed(const std::string& name) {
    if (name == "orbit") return ReplayCamera::Mode::Orbit;
    if (name == "tripod") return ReplayCamera::Mode::Tripod;
    return ReplayCamera::Mode::Rig;
}

} // namespace

int RunViewerIn(Window& window, const ViewerWindowOptions& options, bool& closed) {
    closed = false;
    ReplayViewer viewer({options.file, options.scene, ""});
    CameraChoice camera;
    camera.mode = ModeNamed(options.camera);
    bool shown = true;
    Ref<ReplayViewerControls> controls;
    Ref<ReplayCamera> cameraComponent;
    ViewerPointers pointers;
    pointers.controls = [&] { return controls.Get(); };
    ViewerBackend* backend = nullptr; // the current ride's, owned by its renderer

    // Before each load the platform's facts, after it the viewer's own objects over the ride: before any
    // frame runs, so a seek simulates the same frames with them as a ride played from the start.
    viewer.starting = [&](Engine& engine) {
        engine.Service<Platform>().windowed = true;
        engine.Service<Renderer>().SetDrawableSize(window.drawableSize());
    };
    viewer.loaded = [&](Engine&) {
        const ViewerObjects objects = ViewerObjects::Add();
        controls = objects.controls;
        cameraComponent = objects.camera;
        if (ReplayViewerControls* c = controls.Get()) c->SetShown(shown);
    };
    // Once the ride stands at its frame: drawing and sound.
    viewer.ready = [&](Engine& engine) {
        std::string glError;
        std::unique_ptr<RenderBackend> gl = CreateGlBackend(glError);
        if (!gl) {
            BackendLog::Error("render: ", glError);
            return;
        }
        auto wrapped = std::make_unique<ViewerBackend>(std::move(gl));
        backend = wrapped.get();
        engine.Service<Renderer>().SetBackend(std::move(wrapped));
        AudioSystem& audio = engine.Service<AudioSystem>();
        audio.Open();
        if (Status sounds = RegisterGameSounds(audio); !sounds)
            BackendLog::Error("audio: ", sounds.error().message);
        pointers.Reset();
    };
    BackendLog::Info("viewer: watching ", options.file);
    if (!viewer.Open() || !viewer.SeekTo(options.seek)) return viewer.exitCode();
    viewer.clock().SetPaused(options.paused);
    // A replay (not a plain script) recorded before a change of the rules or the park says so.
    const bool stale = ReplaySceneOf(options.file) && IsStaleFile(options.file, viewer.scene());

    WatchDevices watch;
    std::optional<ScreenshotWriter> writer;
    if (!options.screenshot.empty() || !options.screenshotsAt.empty()) writer.emplace();
    Image last;
    FramePacer pacer;
    pacer.Start();
    Clock::time_point previous = Clock::now();
    int exitCode = 0;
    for (long long frame = 0; options.frames <= 0 || frame < options.frames; ++frame) {
        window.PumpEvents(&pointers);
        if (window.closeRequested()) {
            closed = true;
            break;
        }
        Engine& engine = viewer.engine();
        Renderer& renderer = engine.Service<Renderer>();
        if (window.drawableSize() != renderer.drawableSize()) renderer.SetDrawableSize(window.drawableSize());
        watch.Poll();
        const Clock::time_point start = Clock::now();
        const double wall = frame == 0 ? 1.0 / 60.0 : std::chrono::duration<double>(start - previous).count();
        previous = start;

        // The watcher's actions, then the camera's motion.
        std::vector<std::string> actions = std::move(pointers.actions);
        pointers.actions.clear();
        ReadDevices(watch, actions);
        bool leave = false;
        for (const std::string& action : actions) {
            ViewerClock& clock = viewer.clock();
            if (action == "play") {
                if (clock.paused() && viewer.atEnd()) viewer.Restart();
                viewer.clock().SetPaused(!clock.paused());
            } else if (action == "restart") {
                const bool paused = clock.paused();
                viewer.Restart();
                viewer.clock().SetPaused(paused);
            } else if (action == "speed") {
                clock.NextSpeed();
            } else if (action == "skip") {
                const bool paused = clock.paused();
                viewer.SkipSeconds(kSkipSeconds);
                viewer.clock().SetPaused(paused);
            } else if (action == "camera") {
                camera.mode = static_cast<ReplayCamera::Mode>((static_cast<int>(camera.mode) + 1) %
                                                              ReplayCamera::kModeCount);
            } else if (action == "hide") {
                shown = !shown;
                if (ReplayViewerControls* c = controls.Get()) c->SetShown(shown);
            } else if (action == "back") {
                leave = true;
            }
            if (!viewer.hasRide() || viewer.exitCode() != 0) break;
        }
        if (leave || viewer.exitCode() != 0) break;
        const float dt = static_cast<float>(wall);
        const float stickYaw = watch.PadAxis(PadAxis::RightX) * kStickDegreesPerSecond * dt;
        const float stickPitch = watch.PadAxis(PadAxis::RightY) * kStickDegreesPerSecond * dt;
        float zoom =
            pointers.pinch * std::pow(kWheelZoom, watch.wheel()) *
            std::pow(kTriggerZoomPerSecond,
                     (watch.PadAxis(PadAxis::LeftTrigger) - watch.PadAxis(PadAxis::RightTrigger)) * dt);
        const float yaw = pointers.dragYaw + stickYaw, pitch = pointers.dragPitch + stickPitch;
        pointers.dragYaw = pointers.dragPitch = 0.0f;
        pointers.pinch = 1.0f;
        // Turning the camera by hand takes the orbit.
        if ((yaw != 0.0f || pitch != 0.0f || zoom != 1.0f) && camera.mode != ReplayCamera::Mode::Orbit)
            camera.mode = ReplayCamera::Mode::Orbit;
        if (ReplayCamera* c = cameraComponent.Get()) {
            if (camera.mode == ReplayCamera::Mode::Orbit && camera.yawFromRig) {
                // The orbit starts from where the ride's camera looks at the rider from.
                if (const Camera* main = Camera::main()) {
                    const glm::vec3 f = main->transform().forward();
                    camera.yaw = glm::degrees(std::atan2(f.x, f.z)) + kOrbitStartTurn;
                }
                camera.yawFromRig = false;
            }
            c->mode = camera.mode;
            c->orbitYaw = camera.yaw, c->orbitPitch = camera.pitch, c->orbitDistance = camera.distance;
            c->Orbit(yaw, pitch);
            c->Zoom(zoom);
            camera.yaw = c->orbitYaw, camera.pitch = c->orbitPitch, camera.distance = c->orbitDistance;
        }
        if (ReplayViewerControls* c = controls.Get())
            c->Show({viewer.clock().paused(), viewer.clock().speed(), viewer.seconds(), viewer.totalSeconds(),
                     ReplayCamera::ModeKey(camera.mode), stale});

        // The ride's frames that are due, undrawn; then what they left (or the last frame, none being due)
        // is drawn once, with the camera and the controls as they stand.
        if (backend) backend->drawing = false;
        if (!viewer.Advance(wall)) {
            exitCode = viewer.exitCode();
            break;
        }
        if (!viewer.hasRide()) break;
        Renderer& drawn = viewer.engine().Service<Renderer>();
        if (backend) backend->drawing = true;
        viewer.engine().Service<UiSystem>().LayoutNow();
        drawn.Render();
        const bool lastFrame = options.frames > 0 && frame + 1 == options.frames;
        for (const auto& [at, file] : options.screenshotsAt)
            if (at == frame) {
                Image image;
                if (drawn.backend().ReadPixels(image)) writer->Save(file, std::move(image));
            }
        if (lastFrame && !options.screenshot.empty()) {
            if (drawn.backend().ReadPixels(last)) writer->Save(options.screenshot, std::move(last));
        }
        window.Swap();
        if (!options.uncapped) pacer.Wait(1.0 / 60.0);
    }
    const long long frameShown = viewer.frame(), total = viewer.totalFrames();
    if (writer)
        for (const std::string& failed : writer->Flush()) {
            BackendLog::Error("window: ", failed);
            exitCode = 1;
        }
    viewer.Close();
    BackendLog::Info("viewer: left at frame ", frameShown, " of ", total, closed ? " (window closed)" : "");
    return exitCode;
}

int RunViewerWindow(const ViewerWindowOptions& options) {
    const PlatformSession platform;
    WindowOptions windowOptions;
    windowOptions.size = options.windowSize;
    windowOptions.vsync = false; // the viewer paces itself, to the script's frames or 60 a second
    windowOptions.title = "Kickturn replay";
    auto opened = Window::Open(windowOptions);
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.error().message.c_str());
        return 1;
    }
    std::unique_ptr<Window> window = std::move(opened).value();
    bool closed = false;
    return RunViewerIn(*window, options, closed);
}

} // namespace kt
