// The debug log: three levels and pluggable sinks.
//
// Every component writes through the static `Log`; what becomes of a line is up to the sinks that are
// installed (the console, a file, a capture for tests and traces). A line is only formatted when some
// sink wants its level, so developer chatter on a hot path costs a branch when nobody listens.
//
// Two kinds of line: reports (a file that does not load, settings that cannot be kept, a component
// missing a part) and the game's developer markers (`Log::Developer`: "--- Reaload", written at the
// level the game's authors gave them, error included). Both reach every sink that wants their level,
// except that a sink showing the player what went wrong (a console of problems) takes no markers:
// an error-level marker is not a fault. One thread at a time, like the rest of the engine: the window's
// start loads its scene on a worker while the main thread, opening the window, writes to BackendLog only.
#pragma once

#include <memory>
#include <mutex>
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
    // Whether the game's developer markers (Log::Developer) are wanted too.
    virtual bool WantsDeveloperLines() const { return true; }
    virtual void Write(LogLevel level, std::string_view text) = 0;
};

class Log {
public:
    static void Write(LogLevel level, std::string_view text, bool developer = false);

    // Concatenates its parts with operator<< when, and only when, a sink wants the level.
    template <class... Parts> static void Info(const Parts&... parts) {
        Emit(LogLevel::Info, false, parts...);
    }
    template <class... Parts> static void Warning(const Parts&... parts) {
        Emit(LogLevel::Warning, false, parts...);
    }
    template <class... Parts> static void Error(const Parts&... parts) {
        Emit(LogLevel::Error, false, parts...);
    }
    // A developer marker of the game at `level`: traced and kept in log files like any line, never shown
    // as a problem.
    template <class... Parts> static void Developer(LogLevel level, const Parts&... parts) {
        Emit(level, true, parts...);
    }

    static bool Wants(LogLevel level, bool developer = false);
    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const LogSink* sink);

private:
    template <class... Parts> static void Emit(LogLevel level, bool developer, const Parts&... parts) {
        if (!Wants(level, developer)) return;
        if constexpr (sizeof...(Parts) == 1 && (std::is_convertible_v<Parts, std::string_view> && ...)) {
            Write(level, std::string_view(parts...), developer);
        } else {
            std::ostringstream out;
            (out << ... << parts);
            Write(level, out.str(), developer);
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

// The problems a player or a script's author must hear of on standard error: warnings and errors, not
// the game's developer markers.
class ProblemConsoleSink final : public ConsoleLogSink {
public:
    ProblemConsoleSink() : ConsoleLogSink(LogLevel::Warning) {}
    bool WantsDeveloperLines() const override { return false; }
};

// Appends "[level] text" lines to a file, flushed per line so that a crash keeps what was said.
//
// With a size bound the file is rotated: a line that would take it past `maxBytes` first moves it to
// `previousPath` (replacing the one there) and starts it afresh, so the two together never hold much more
// than twice the bound however long the game runs. A file that cannot be reopened after a rotation stops
// taking lines. Its lines may come from two threads (the game loads its scene on a worker while the
// window opens, and the file hears both the game's log and the back ends'), so a write holds a lock.
class FileLogSink : public LogSink {
public:
    explicit FileLogSink(const std::string& path, std::string previousPath = {}, long long maxBytes = 0);
    ~FileLogSink() override;
    FileLogSink(const FileLogSink&) = delete;
    FileLogSink& operator=(const FileLogSink&) = delete;
    bool IsOpen() const { return file_ != nullptr; }
    void Write(LogLevel level, std::string_view text) override;

private:
    void Rotate();

    std::string path_, previousPath_;
    long long maxBytes_ = 0;
    long long bytes_ = 0; // in the current file
    std::FILE* file_ = nullptr;
    std::mutex mutex_;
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
