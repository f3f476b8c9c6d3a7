// Screenshots: images written as PNG files on a worker thread, and the game's way of asking for one.
//
// Encoding a 1280x720 frame as PNG takes about 100 ms, several frames' time, so the frame loop hands
// images to a ScreenshotWriter and goes on; the worker writes them in the order given. Destroying the
// writer waits until every image given to it is on disk. Images are written with their colours only (a
// window's frame is opaque) by render/Png.h, which checks every write to the end; a failure names the
// file and the reason.
//
// The game asks for a picture through the `ScreenCapture` component (the screen-capture utility a
// scene places), which hands the request to the `ScreenshotRequests` service. Only the window's side
// gives that service a saver: it names the file from the wall clock, writes it off the frame path and
// says so in the back-end log. The game never sees a clock or a file name, so a ride's trace is the
// same whether a picture was taken or not; headless, with no saver, a request does nothing.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Result.h"
#include "engine/render/Texture.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kt {

class ScreenshotWriter {
public:
    ScreenshotWriter();
    ~ScreenshotWriter(); // waits for the queue
    ScreenshotWriter(const ScreenshotWriter&) = delete;
    ScreenshotWriter& operator=(const ScreenshotWriter&) = delete;

    void Save(std::string path, Image image);
    // Waits until every image given so far is written; returns the errors of those that could not be.
    std::vector<std::string> Flush();

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::pair<std::string, Image>> queue_;
    bool busy_ = false, stop_ = false;
    std::vector<std::string> failed_;
    std::thread worker_;
};

class EngineContext;

// An engine service: screenshot requests from the game, served where a window draws.
class ScreenshotRequests {
public:
    explicit ScreenshotRequests(EngineContext& engine) : engine_(engine) {}

    // Called with the pixels of the frame drawn after a request (top row first, the whole drawable)
    // and the request's capture id, inside that frame's drawing pass: keep it short.
    using Saver = std::function<void(int captureId, const Image& pixels)>;
    // The window's side sets it before the first frame; none (headless): requests do nothing.
    void SetSaver(Saver saver) { saver_ = std::move(saver); }
    bool servesRequests() const { return static_cast<bool>(saver_); }

    // Asks for the next frame the renderer draws, through its capture request. Several requests in one
    // frame give several calls of the saver with the same picture.
    void Request(int captureId);

private:
    EngineContext& engine_;
    Saver saver_;
};

// The screen-capture utility: a component a scene places where screenshots may be asked for.
class ScreenCapture final : public Component {
public:
    // Captures what the next drawing pass draws (this frame's, when called from an update: every camera
    // and the interface), under `captureId`; the window's side writes it as a PNG. Does nothing headless.
    void CaptureScreenshot(int captureId);
};

} // namespace kt
