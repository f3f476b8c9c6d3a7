#include "engine/services/Log.h"

#include <algorithm>
#include <cstdio>

namespace kt {

namespace {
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

bool Log::Wants(LogLevel level) {
    for (const auto& sink : Sinks())
        if (sink->Wants(level)) return true;
    return false;
}

void Log::Write(LogLevel level, std::string_view text) {
    // A sink may add or remove sinks while writing; walk a snapshot.
    const auto sinks = Sinks();
    for (const auto& sink : sinks)
        if (sink->Wants(level)) sink->Write(level, text);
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
    std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level).data(), static_cast<int>(text.size()),
                 text.data());
}

FileLogSink::FileLogSink(const std::string& path) : file_(std::fopen(path.c_str(), "a")) {}

FileLogSink::~FileLogSink() {
    if (file_) std::fclose(file_);
}

void FileLogSink::Write(LogLevel level, std::string_view text) {
    if (!file_) return;
    std::fprintf(file_, "[%s] %.*s\n", LogLevelName(level).data(), static_cast<int>(text.size()),
                 text.data());
    std::fflush(file_);
}

bool CaptureLogSink::Contains(std::string_view text) const { return Count(text) > 0; }

int CaptureLogSink::Count(std::string_view text) const {
    return static_cast<int>(
        std::count_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.text == text; }));
}

ScopedLogCapture::ScopedLogCapture() : sink_(std::make_shared<CaptureLogSink>()) { Log::AddSink(sink_); }

ScopedLogCapture::~ScopedLogCapture() { Log::RemoveSink(sink_.get()); }

} // namespace kt
