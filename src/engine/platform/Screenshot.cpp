/*
 * Queues images for a worker thread to write, and carries capture requests from the scene
 * component through a service to the renderer and then the saver. One mutex guards the queue, both
 * flags and the error list; wake_ signals work or stopping, idle_ a finished image.
 */
#include "engine/platform/Screenshot.h"

#include "engine/core/EngineContext.h"
#include "engine/render/Png.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Reflect.h"

#include <vector>

namespace kt {

// The thread starts here, so worker_ is declared last: the mutex, conditions and queue it uses
// already exist.
ScreenshotWriter::ScreenshotWriter() : worker_([this] { Run(); }) {}

ScreenshotWriter::~ScreenshotWriter() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void ScreenshotWriter::Save(std::string path, Image image) {
    {
        std::lock_guard lock(mutex_);
        queue_.emplace_back(std::move(path), std::move(image));
    }
    wake_.notify_all();
}

std::vector<std::string> ScreenshotWriter::Flush() {
    std::unique_lock lock(mutex_);
    // An empty queue is not enough, as the image being written has already left it; busy_ covers
    // that one.
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
    // Hands the errors over and clears them, so each is returned once.
    return std::exchange(failed_, {});
}

void ScreenshotWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) return; // stopping, and everything is written
        auto [path, image] = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        // Unlocked while encoding, so Save need not wait for the file.
        lock.unlock();
        const Status written = WritePng(path, image, PngOptions{false, "the screenshot"});
        lock.lock();
        busy_ = false;
        if (!written) failed_.push_back(written.error().message);
        idle_.notify_all();
    }
}

void ScreenshotRequests::Request(int captureId) {
    if (!saver_) return;
    // The saver is read when the pixels arrive, so one cleared in between is not called.
    engine_.Service<Renderer>().RequestCapture([this, captureId](const Image& pixels) {
        if (saver_ && !pixels.empty()) saver_(captureId, pixels);
    });
}

void ScreenCapture::CaptureScreenshot(int captureId) {
    EngineContext::Current().Service<ScreenshotRequests>().Request(captureId);
}

KT_COMPONENT(ScreenCapture) { t.Operation("CaptureScreenshot", &ScreenCapture::CaptureScreenshot); }

} // namespace kt
