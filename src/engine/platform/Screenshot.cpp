#include "engine/platform/Screenshot.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace kt {

namespace {
struct PngFile {
    std::FILE* file;
    int error = 0; // errno of the first failed write
};
} // namespace

Status WritePng(const std::string& path, const Image& image) {
    const size_t pixels =
        static_cast<size_t>(std::max(0, image.width)) * static_cast<size_t>(std::max(0, image.height));
    if (pixels == 0 || image.rgba.size() < pixels * 4)
        return LoadError{path + ": cannot write the screenshot (no picture to save)"};
    std::vector<unsigned char> rgb(pixels * 3);
    for (size_t i = 0; i < pixels; ++i) {
        rgb[i * 3 + 0] = image.rgba[i * 4 + 0];
        rgb[i * 3 + 1] = image.rgba[i * 4 + 1];
        rgb[i * 3 + 2] = image.rgba[i * 4 + 2];
    }
    PngFile out{std::fopen(path.c_str(), "wb")};
    if (!out.file) return LoadError{path + ": cannot write the screenshot (" + std::strerror(errno) + ")"};
    // stbi_write_png's own file writing ignores failed writes; this callback keeps the first.
    const int encoded = stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* png = static_cast<PngFile*>(context);
            if (png->error == 0 &&
                std::fwrite(data, 1, static_cast<size_t>(size), png->file) != static_cast<size_t>(size))
                png->error = errno ? errno : EIO;
        },
        &out, image.width, image.height, 3, rgb.data(), image.width * 3);
    if (std::fflush(out.file) != 0 && out.error == 0) out.error = errno ? errno : EIO;
    if (std::fclose(out.file) != 0 && out.error == 0) out.error = errno ? errno : EIO;
    if (!encoded) return LoadError{path + ": cannot write the screenshot (the picture did not encode)"};
    if (out.error != 0)
        return LoadError{path + ": cannot write the screenshot (" + std::strerror(out.error) + ")"};
    return Success();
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
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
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
        lock.unlock();
        const Status written = WritePng(path, image);
        lock.lock();
        busy_ = false;
        if (!written) failed_.push_back(written.error().message);
        idle_.notify_all();
    }
}

} // namespace kt
