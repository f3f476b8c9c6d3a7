/*
 * Encodes images as PNG, directly or through a queue served by one worker thread. Save adds to the
 * queue and wakes the worker, which reports back through `idle_` after each image. The mutex
 * guards the queue, both flags and the list of failures.
 */
#include "engine/platform/Screenshot.h"

#include <stb_image_write.h>

#include <vector>

namespace kt {

bool WritePng(const std::string& path, const Image& image) {
    if (image.width <= 0 || image.height <= 0) return false;
    const size_t pixels = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    // A buffer larger than needed is accepted; a shorter one would be read past its end.
    if (image.rgba.size() < pixels * 4) return false;
    std::vector<unsigned char> rgb(pixels * 3);
    for (size_t i = 0; i < pixels; ++i) {
        rgb[i * 3 + 0] = image.rgba[i * 4 + 0];
        rgb[i * 3 + 1] = image.rgba[i * 4 + 1];
        rgb[i * 3 + 2] = image.rgba[i * 4 + 2];
    }
    return stbi_write_png(path.c_str(), image.width, image.height, 3, rgb.data(), image.width * 3) != 0;
}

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
    // An image being written has already left the queue, so an empty queue alone does not mean
    // finished.
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
    // Hands over the failures and clears them, so each is reported once.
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
        // Encoding runs unlocked so that Save need not wait for it.
        lock.unlock();
        const bool written = WritePng(path, image);
        lock.lock();
        busy_ = false;
        if (!written) failed_.push_back(path);
        idle_.notify_all();
    }
}

} // namespace kt
