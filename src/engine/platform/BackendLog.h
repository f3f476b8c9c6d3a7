// Messages of the platform's back ends: the window, the GL context and back end, audio output.
//
// They go to the console and the log file, never into a ride's trace: the same script gives the same
// trace in the window and headless, so what the machine's drivers say must stay out of it. The game binary
// installs its console and file sinks here as well as on `Log`; with no sink installed, lines go to
// standard error. Written from the main thread, and at the window's start also from the worker that
// loads the scene while the window opens (sinks are added and removed on the main thread only, outside
// that overlap; a sink both threads share, the log file, locks its writes).
#pragma once

#include "engine/services/Log.h"

#include <memory>
#include <sstream>
#include <string_view>

namespace kt {

class BackendLog {
public:
    static void Write(LogLevel level, std::string_view text);
    template <class... Parts> static void Info(const Parts&... parts) {
        Write(LogLevel::Info, Join(parts...));
    }
    template <class... Parts> static void Warning(const Parts&... parts) {
        Write(LogLevel::Warning, Join(parts...));
    }
    template <class... Parts> static void Error(const Parts&... parts) {
        Write(LogLevel::Error, Join(parts...));
    }

    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const LogSink* sink);

private:
    template <class... Parts> static std::string Join(const Parts&... parts) {
        std::ostringstream out;
        (out << ... << parts);
        return out.str();
    }
};

// Captures the back ends' lines for the lifetime of the scope (tests).
class ScopedBackendLogCapture {
public:
    ScopedBackendLogCapture() : sink_(std::make_shared<CaptureLogSink>()) { BackendLog::AddSink(sink_); }
    ~ScopedBackendLogCapture() { BackendLog::RemoveSink(sink_.get()); }
    ScopedBackendLogCapture(const ScopedBackendLogCapture&) = delete;
    ScopedBackendLogCapture& operator=(const ScopedBackendLogCapture&) = delete;
    CaptureLogSink& sink() { return *sink_; }
    const std::vector<CaptureLogSink::Entry>& entries() const { return sink_->entries; }

private:
    std::shared_ptr<CaptureLogSink> sink_;
};

} // namespace kt
