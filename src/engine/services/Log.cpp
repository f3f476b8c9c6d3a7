/*
 * Hands each log line to the installed sinks and implements the console, file and capture ones.
 * Log::Write passes the text to the sinks in the shared list that Takes accepts; Log::Wants asks
 * the same question beforehand. The list has no lock, while FileLogSink guards its writes and
 * rotation with its own.
 */
#include "engine/services/Log.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace kt {

namespace {
// Built on first use, so a static initialiser in another source file can already log.
std::vector<std::shared_ptr<LogSink>>& Sinks() {
    static std::vector<std::shared_ptr<LogSink>> sinks;
    return sinks;
}
} // namespace

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "info";
}

namespace {
bool Takes(const LogSink& sink, LogLevel level, bool developer) {
    return sink.Wants(level) && (!developer || sink.WantsDeveloperLines());
}
} // namespace

bool Log::Wants(LogLevel level, bool developer) {
    for (const auto& sink : Sinks())
        if (Takes(*sink, level, developer)) return true;
    return false;
}

void Log::Write(LogLevel level, std::string_view text, bool developer) {
    // A sink may add or remove sinks while writing; walk a snapshot.
    const auto sinks = Sinks();
    for (const auto& sink : sinks)
        if (Takes(*sink, level, developer)) sink->Write(level, text);
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    if (sink) Sinks().push_back(std::move(sink));
}

void Log::RemoveSink(const LogSink* sink) {
    auto& sinks = Sinks();
    sinks.erase(std::remove_if(sinks.begin(), sinks.end(), [&](const auto& s) { return s.get() == sink; }),
                sinks.end());
}

void ConsoleLogSink::Write(LogLevel level, std::string_view text) {
    // The precision is needed because a string_view need not end in a NUL; the level names are
    // literals, which do.
    std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level).data(), static_cast<int>(text.size()),
                 text.data());
}

FileLogSink::FileLogSink(const std::string& path, std::string previousPath, long long maxBytes)
    : path_(path), previousPath_(std::move(previousPath)), maxBytes_(maxBytes),
      file_(std::fopen(path.c_str(), "a")) {
    // Lines already in the file count toward the bound, so it holds across runs.
    if (file_ && std::fseek(file_, 0, SEEK_END) == 0) bytes_ = std::ftell(file_);
}

FileLogSink::~FileLogSink() {
    if (file_) std::fclose(file_);
}

// Needs mutex_ held and file_ open. If the rename fails, opening with "w" still empties the file,
// so its size stays bounded.
void FileLogSink::Rotate() {
    std::fclose(file_);
    std::error_code ignored;
    std::filesystem::rename(path_, previousPath_, ignored);
    file_ = std::fopen(path_.c_str(), "w");
    bytes_ = 0;
}

void FileLogSink::Write(LogLevel level, std::string_view text) {
    const std::lock_guard lock(mutex_);
    if (!file_) return;
    const std::string_view name = LogLevelName(level);
    // An error line of 10 characters takes 5 + 10 + 4 = 19 bytes: with a bound of 100 it still
    // fits after 81, and rotates after 82.
    const auto size = static_cast<long long>(name.size() + text.size() + 4); // "[" "] " "\n"
    // A file holding nothing yet takes a line of any length: an over-long line must not rotate forever.
    if (maxBytes_ > 0 && !previousPath_.empty() && bytes_ > 0 && bytes_ + size > maxBytes_) {
        Rotate();
        if (!file_) return;
    }
    std::fprintf(file_, "[%s] %.*s\n", name.data(), static_cast<int>(text.size()), text.data());
    std::fflush(file_);
    bytes_ += size;
}

bool CaptureLogSink::Contains(std::string_view text) const { return Count(text) > 0; }

// Compares the whole text, so part of a line does not match.
int CaptureLogSink::Count(std::string_view text) const {
    return static_cast<int>(
        std::count_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.text == text; }));
}

ScopedLogCapture::ScopedLogCapture() : sink_(std::make_shared<CaptureLogSink>()) { Log::AddSink(sink_); }

ScopedLogCapture::~ScopedLogCapture() { Log::RemoveSink(sink_.get()); }

} // namespace kt
