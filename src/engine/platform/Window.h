// The game's window: an SDL2 window with an OpenGL context, its events, full screen and buffer swaps.
//
// Open() asks for OpenGL 3.3 core and falls back to OpenGL ES 3.0 (saying so); when neither can be had
// it returns the reason, and the game exits with it. The window is resizable and high-DPI aware: the
// drawable (pixels, SDL_GL_GetDrawableSize) may be larger than the window (screen coordinates), and
// everything drawn or pointed at is in drawable pixels. Vsync is asked for; `hasVsync()` says whether
// the driver granted it (Xvfb does not), and the frame loop paces itself where not.
//
// PumpEvents() runs once per frame, before Engine::Frame. It handles what belongs to the window: close
// requests (the close button, SDL_QUIT, which SDL also raises on SIGINT and SIGTERM), resizes, full
// screen on F11 and Alt+Enter, and hands pointer and navigation input to a PointerSink. Keys, mouse
// buttons and pads reach the input layer on their own: its SDL back end copies them as SDL queues them
// (SdlDevices.h), so draining the queue here loses nothing for it. Main thread only; one window.
#pragma once

#include "engine/core/Result.h"

#include <glm/vec2.hpp>

#include <memory>
#include <string>

namespace kt {

class PointerSink;

struct WindowOptions {
    std::string title = "Kickturn";
    glm::ivec2 size{1280, 720}; // screen coordinates
    bool vsync = true;          // false: swap as soon as a frame is drawn
    // false: only OpenGL ES 3.0 is tried (the fallback path, on any machine). $KICKTURN_GL=es does the same.
    bool tryDesktopGl = true;
    // The mouse stands for a finger (PointerSink.h).
    bool mouseIsFinger = false;
};

class Window {
public:
    static Result<std::unique_ptr<Window>> Open(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles every queued event; pointer and navigation input goes to `sink` (none: dropped).
    void PumpEvents(PointerSink* sink);
    bool closeRequested() const { return closeRequested_; }

    // Pixels of the drawable, as of the last event handled.
    glm::ivec2 drawableSize() const { return drawable_; }
    void SetFullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }

    // Presents the frame drawn into the back buffer; waits for the display where vsync is on.
    void Swap();
    bool hasVsync() const { return vsync_; }
    // The refresh rate of the display the window is on, frames per second; 0 when SDL does not know it.
    int refreshRate() const;
    bool isGles() const { return gles_; }
    // "OpenGL 4.5 (Core Profile) Mesa 22.3.6 on llvmpipe (LLVM 15.0.6, 256 bits)"
    const std::string& description() const { return description_; }

    struct Impl;

private:
    Window() = default;
    void RefreshSize();
    glm::vec2 ToDrawable(float windowX, float windowY) const;

    std::unique_ptr<Impl> impl_;
    glm::ivec2 drawable_{0, 0};
    glm::ivec2 windowSize_{0, 0};
    bool closeRequested_ = false;
    bool fullscreen_ = false;
    bool vsync_ = false;
    bool gles_ = false;
    bool mouseIsFinger_ = false;
    std::string description_;
};

} // namespace kt
