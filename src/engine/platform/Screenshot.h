// Screenshots: images written as PNG files on a worker thread.
//
// Encoding a 1280x720 frame as PNG takes about 100 ms, several frames' time, so the frame loop hands
// images to a ScreenshotWriter and goes on; the worker writes them in the order given. Destroying the
// writer waits until every image given to it is on disk. Images are written with their colours only (a
// window's frame is opaque) by render/Png.h, which checks every write to the end; a failure names the
// file and the reason.
#pragma once

#include "engine/core/Result.h"
#include "engine/render/Texture.h"

#include <condition_variable>
#include <deque>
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

} // namespace kt
