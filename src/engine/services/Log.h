// The debug log: three levels and pluggable sinks.
//
// Every component writes through the static `Log`; what becomes of a line is up to the sinks that are
// installed (the console, a file, a capture for tests and traces). A line is only formatted when some
// sink wants its level, so developer chatter on a hot path costs a branch when nobody listens.
// Main thread only, like the rest of the engine.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace kt {

enum class LogLevel { Info, Warning, Error };

// Lower-case level name, as written in traces: "info", "warning", "error".
std::string_view LogLevelName(LogLevel level);

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual bool Wants(LogLevel) const { return true; }
    virtual void Write(LogLevel level, std::string_view text) = 0;
};

class Log {
public:
    static void Write(LogLevel level, std::string_view text);

    // Concatenates its parts with operator<< when, and only when, a sink wants the level.
    template <class... Parts> static void Info(const Parts&... parts) { Emit(LogLevel::Info, parts...); }
    template <class... Parts> static void Warning(const Parts&... parts) {
        Emit(LogLevel::Warning, parts...);
    }
    template <class... Parts> static void Error(const Parts&... parts) { Emit(LogLevel::Error, parts...); }

    static bool Wants(LogLevel level);
    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const LogSink* sink);

private:
    template <class... Parts> static void Emit(LogLevel level, const Parts&... parts) {
        if (!Wants(level)) return;
        if constexpr (sizeof...(Parts) == 1 && (std::is_convertible_v<Parts, std::string_view> && ...)) {
            Write(level, std::string_view(parts...));
        } else {
            std::ostringstream out;
            (out << ... << parts);
            Write(level, out.str());
        }
    }
};

// Writes "[level] text" lines to standard error.
class ConsoleLogSink : public LogSink {
public:
    explicit ConsoleLogSink(LogLevel minimum = LogLevel::Info) : minimum_(minimum) {}
    bool Wants(LogLevel level) const override { return level >= minimum_; }
    void Write(LogLevel level, std::string_view text) override;

private:
    LogLevel minimum_;
};

// Appends "[level] text" lines to a file, flushed per line so that a crash keeps what was said.
class FileLogSink : public LogSink {
public:
    explicit FileLogSink(const std::string& path);
    ~FileLogSink() override;
    bool IsOpen() const { return file_ != nullptr; }
    void Write(LogLevel level, std::string_view text) override;

private:
    std::FILE* file_ = nullptr;
};

// Keeps every line in memory: for tests and for the headless runner's trace.
class CaptureLogSink : public LogSink {
public:
    struct Entry {
        LogLevel level;
        std::string text;
    };
    void Write(LogLevel level, std::string_view text) override {
        entries.push_back({level, std::string(text)});
    }
    bool Contains(std::string_view text) const;
    int Count(std::string_view text) const;
    std::vector<Entry> entries;
};

// Installs a capture sink for the lifetime of the scope (tests).
class ScopedLogCapture {
public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;
    CaptureLogSink& sink() { return *sink_; }
    const std::vector<CaptureLogSink::Entry>& entries() const { return sink_->entries; }

private:
    std::shared_ptr<CaptureLogSink> sink_;
};

} // namespace kt
