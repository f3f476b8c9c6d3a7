/*
 * Turns finished attempts into replay files on a background thread, so the ride itself does no
 * disk work for them. Keep queues an attempt under the mutex and wakes the writer, whose loop in
 * Run takes attempts in order and passes them to Write. Write numbers the attempt, saves it, drops
 * the oldest files beyond the limit and, for a completed attempt, may replace the scene's best.
 * The queue, the busy and stop flags and the loss count are shared under that one mutex; the file
 * work runs outside it.
 */
#include "app/replay/ReplayStore.h"

#include "game/replay/ReplayLibrary.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace kt {

namespace fs = std::filesystem;

namespace {

// The attempt files of a folder by number, oldest first.
std::vector<std::pair<long long, fs::path>> Attempts(const fs::path& dir) {
    std::vector<std::pair<long long, fs::path>> attempts;
    std::error_code error;
    // A folder that cannot be opened gives an empty list through the error code.
    for (const auto& entry : fs::directory_iterator(dir, error))
        if (auto number = AttemptNumberOf(entry.path().filename().string()))
            attempts.emplace_back(*number, entry.path());
    std::sort(attempts.begin(), attempts.end());
    return attempts;
}

// A file's JSON; discarded when it does not read or parse.
nlohmann::json ReadJson(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nlohmann::json(nlohmann::json::value_t::discarded);
    return nlohmann::json::parse(in, nullptr, false);
}

// The pointer leads into `script`, which must outlive it. A discarded value is no object, so an
// unreadable file gives nullptr here.
const nlohmann::json* ReplayOf(const nlohmann::json& script) {
    if (!script.is_object()) return nullptr;
    const auto it = script.find("replay");
    return it != script.end() && it->is_object() ? &*it : nullptr;
}

// Writes `text` to `path` through a temporary file beside it; 0, or the first error.
int WriteReplaced(const fs::path& path, const std::string& text) {
    const fs::path temporary = path.string() + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return errno;
    int error = 0;
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) error = errno ? errno : EIO;
    if (std::fflush(file) != 0 && error == 0) error = errno;
    // Closed even after an earlier error, and checked because buffered bytes may fail only now.
    // The rename waits for this, so a failed write leaves the old file at `path` untouched.
    if (std::fclose(file) != 0 && error == 0) error = errno;
    std::error_code renamed;
    if (error == 0) fs::rename(temporary, path, renamed);
    if (error == 0 && renamed) error = renamed.value();
    if (error != 0) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
    }
    return error;
}

} // namespace

ReplayStore::ReplayStore(std::string folder) : folder_(std::move(folder)) {}

ReplayStore::~ReplayStore() {
    {
        // Set under the mutex, or the writer could test the flag, miss the notification and then
        // sleep for good.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (writer_.joinable()) writer_.join();
}

void ReplayStore::Keep(KeptAttempt attempt) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(attempt));
        if (!writer_.joinable()) writer_ = std::thread([this] { Run(); });
    }
    wake_.notify_one();
}

void ReplayStore::Flush() {
    std::unique_lock lock(mutex_);
    // An empty queue is not enough: Run pops an attempt before writing it, and busy_ covers that
    // gap.
    idle_.wait(lock, [&] { return queue_.empty() && !busy_; });
}

int ReplayStore::losses() const {
    std::lock_guard lock(mutex_);
    return losses_;
}

void ReplayStore::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) return; // stopping, with everything written
        KeptAttempt attempt = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        // Write runs unlocked so that Keep need not wait for the disk, and because Lose locks the
        // same non-recursive mutex.
        lock.unlock();
        Write(attempt);
        lock.lock();
        busy_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
}

void ReplayStore::Lose(const std::string& what, int error) {
    std::lock_guard lock(mutex_);
    if (losses_++ == 0)
        std::fprintf(stderr, "replays: %s (%s); the replay is lost, the ride goes on\n", what.c_str(),
                     std::strerror(error));
}

void ReplayStore::Write(KeptAttempt& attempt) {
    const fs::path dir = fs::path(folder_) / attempt.scene;
    std::error_code made;
    fs::create_directories(dir, made);
    if (made) return Lose("cannot make " + dir.string(), made.value());

    const fs::path bestPath = dir / kBestReplayFile;
    const nlohmann::json best = ReadJson(bestPath);
    const nlohmann::json* bestReplay = ReplayOf(best);
    const std::vector<std::pair<long long, fs::path>> before = Attempts(dir);
    // The best file's number counts too, since its attempt file may be gone: with files up to 9
    // and a best from attempt 12, the next is 13.
    long long number = before.empty() ? 0 : before.back().first;
    if (bestReplay && bestReplay->contains("attempt") && (*bestReplay)["attempt"].is_number_integer())
        number = std::max(number, (*bestReplay)["attempt"].get<long long>());
    ++number;

    const ReplayStamp stamp{kReplayRulesVersion, ContentHash(attempt.contentDir, attempt.scene)};
    nlohmann::ordered_json replay;
    replay["scene"] = attempt.scene;
    replay["rules"] = stamp.rules;
    replay["content"] = stamp.content;
    replay["attempt"] = number;
    replay["completed"] = attempt.completed;
    replay["frames"] = attempt.frames;
    replay["seconds"] = attempt.seconds;
    replay["start"] = attempt.start;
    // The recording's text is an object whose first key is "settings": the stamp goes before it.
    const std::string text = "{\"replay\": " + replay.dump() + ",\n " + attempt.input.ToText().substr(1);

    const fs::path path = dir / AttemptFileName(number);
    if (int error = WriteReplaced(path, text); error != 0)
        return Lose("cannot write " + path.string(), error);

    // `before` lacks the file just written, hence the + 1. With 10 older files count starts at 11,
    // so only the oldest goes.
    for (size_t i = 0, count = before.size() + 1; count > kReplaysKept && i < before.size(); ++i, --count) {
        std::error_code ignored;
        fs::remove(before[i].second, ignored);
    }

    if (!attempt.completed) return;
    // A missing, stale or incomplete best loses whatever its time; otherwise only a strictly
    // shorter time wins, so a tie keeps the earlier run.
    const auto faster = [&] {
        if (!bestReplay || IsStale(best, attempt.scene, stamp)) return true;
        const auto completed = bestReplay->find("completed");
        const auto seconds = bestReplay->find("seconds");
        if (completed == bestReplay->end() || !completed->is_boolean() || !completed->get<bool>())
            return true;
        return seconds == bestReplay->end() || !seconds->is_number() ||
               attempt.seconds < seconds->get<double>();
    };
    if (faster())
        if (int error = WriteReplaced(bestPath, text); error != 0)
            Lose("cannot write " + bestPath.string(), error);
}

} // namespace kt
