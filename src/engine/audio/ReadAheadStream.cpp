/*
 * Runs an audio reader on a worker thread and hands its samples on through a bounded queue.
 * Produce fills chunks and queues them, while Read, on the caller's thread, takes them in order
 * and copies them out. The queue and both flags are guarded by one mutex, and one condition
 * variable wakes either side. The wrapping reader owns this state through a shared pointer, so its
 * copies continue one common position.
 */
#include "engine/audio/ReadAheadStream.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kt {

namespace {

class ReadAhead {
public:
    ReadAhead(AudioStreamReader source, size_t channels, size_t chunkFrames, size_t depth)
        : source_(std::move(source)), channels_(channels), chunkFrames_(chunkFrames), depth_(depth) {
        // Started in the body, when all the members the thread uses have been initialised.
        worker_ = std::thread([this] { Produce(); });
    }
    ~ReadAhead() {
        {
            // Set under the mutex so the worker cannot miss it between testing its condition and
            // going to sleep. The join then waits for any source call in progress, since stop_ is
            // only checked between chunks.
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        worker_.join();
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Returns whole frames, fewer than asked only once the stream has ended. With 4096-frame
    // chunks, a request for 6000 takes 4096 from one and 1904 from the next. current_ and
    // position_ are used without the lock, so calls must not overlap.
    size_t Read(std::span<float> out) {
        const size_t frames = out.size() / channels_;
        size_t done = 0;
        while (done < frames) {
            if (position_ >= current_.size()) {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return !ready_.empty() || ended_; });
                if (ready_.empty()) break; // the source has ended and everything was handed out
                current_ = std::move(ready_.front());
                ready_.pop_front();
                position_ = 0;
                lock.unlock();
                changed_.notify_all(); // room for one more chunk
            }
            const size_t take = std::min((current_.size() - position_) / channels_, frames - done);
            std::copy_n(current_.begin() + static_cast<std::ptrdiff_t>(position_), take * channels_,
                        out.begin() + static_cast<std::ptrdiff_t>(done * channels_));
            position_ += take * channels_;
            done += take;
        }
        return done;
    }

private:
    void Produce() {
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return stop_ || ready_.size() < depth_; });
                if (stop_) return;
            }
            // Filled outside the lock, so a slow source does not block a reader that still has
            // chunks queued.
            std::vector<float> chunk(chunkFrames_ * channels_);
            const size_t got = std::min(source_(std::span<float>(chunk)), chunkFrames_);
            chunk.resize(got * channels_);
            const bool last = got < chunkFrames_;
            {
                std::lock_guard lock(mutex_);
                if (got > 0) ready_.push_back(std::move(chunk));
                // Set under the same lock as the final push, so a reader that sees the end also
                // sees the last chunk.
                ended_ = last;
            }
            changed_.notify_all();
            if (last) return;
        }
    }

    AudioStreamReader source_; // used by the worker only
    const size_t channels_, chunkFrames_, depth_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<float>> ready_;
    bool ended_ = false, stop_ = false;
    std::vector<float> current_; // the chunk being handed out (reader's side only)
    // Counted in samples, not frames.
    size_t position_ = 0;
    std::thread worker_;
};

} // namespace

AudioStreamReader ReadAheadStream(AudioStreamReader source, int channels, size_t chunkFrames, size_t depth) {
    if (!source || channels <= 0 || chunkFrames == 0 || depth == 0) return source;
    auto state =
        std::make_shared<ReadAhead>(std::move(source), static_cast<size_t>(channels), chunkFrames, depth);
    return [state](std::span<float> out) { return state->Read(out); };
}

} // namespace kt
