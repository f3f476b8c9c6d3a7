#include "engine/services/Log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace kt {
namespace {

// Counts how often it is turned into text.
struct Costly {
    // A pointer, so the count outlives the temporary passed to the log call.
    int* formatted;
};
std::ostream& operator<<(std::ostream& out, const Costly& c) {
    ++*c.formatted;
    return out << "costly";
}

class WarningsOnly : public LogSink {
public:
    bool Wants(LogLevel level) const override { return level >= LogLevel::Warning; }
    void Write(LogLevel, std::string_view text) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};

TEST(Log, FormatsALineOnlyWhenASinkWantsItsLevel) {
    auto sink = std::make_shared<WarningsOnly>();
    Log::AddSink(sink);
    int formatted = 0;
    Log::Info("value ", Costly{&formatted});
    EXPECT_EQ(formatted, 0);
    Log::Warning("value ", Costly{&formatted}, " ", 3);
    EXPECT_EQ(formatted, 1);
    Log::RemoveSink(sink.get());
    // The Info line was refused, so the warning stands alone, its parts joined without added
    // spaces.
    EXPECT_EQ(sink->lines, std::vector<std::string>{"value costly 3"});
}

TEST(Log, FileSinkAppendsLevelledLines) {
    const std::string path = testing::TempDir() + "/kickturn-log-test.txt";
    // The sink appends, so a file left by an earlier run would spoil the comparison.
    std::remove(path.c_str());
    {
        auto sink = std::make_shared<FileLogSink>(path);
        ASSERT_TRUE(sink->IsOpen());
        Log::AddSink(sink);
        Log::Info("---- Airborne State");
        Log::Error("--- Landed After Rotation");
        Log::RemoveSink(sink.get());
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "[info] ---- Airborne State\n[error] --- Landed After Rotation\n");
    std::remove(path.c_str());
}

// A console of problems: warnings and errors, no developer markers.
class Problems : public WarningsOnly {
public:
    bool WantsDeveloperLines() const override { return false; }
};

TEST(Log, DeveloperMarkersReachEverySinkButAConsoleOfProblems) {
    auto problems = std::make_shared<Problems>();
    Log::AddSink(problems);
    std::vector<CaptureLogSink::Entry> everything;
    {
        ScopedLogCapture capture;
        Log::Developer(LogLevel::Error, "--- Reaload");
        Log::Error("content/parks/x.json:3: unknown piece type 'flatt'");
        Log::Info("---- Airborne State");
        everything = capture.entries();
    }
    // Nobody who wants markers listens now: the marker is not even formatted.
    int formatted = 0;
    Log::Developer(LogLevel::Error, "--- ", Costly{&formatted});
    Log::RemoveSink(problems.get());
    EXPECT_EQ(formatted, 0);
    EXPECT_EQ(problems->lines,
              std::vector<std::string>{"content/parks/x.json:3: unknown piece type 'flatt'"});
    ASSERT_EQ(everything.size(), 3u);
    EXPECT_EQ(everything[0].text, "--- Reaload");
    EXPECT_EQ(everything[0].level, LogLevel::Error); // the level the game gave it, in traces too
}

// The log file at a size bound: the newest lines in the file, the ones before them in the previous
// file, never a line split between them, nothing older kept.
TEST(Log, FileSinkRotatesAtItsBoundKeepingThePreviousFile) {
    const std::string path = testing::TempDir() + "/kickturn-log-rotate-" + std::to_string(::getpid());
    const std::string previous = path + ".previous";
    const auto read = [](const std::string& file) {
        std::ifstream in(file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    };
    std::remove(path.c_str());
    std::remove(previous.c_str());
    // "[info] line N" is 14 bytes with its newline: four lines fit in 60 bytes, a fifth does not.
    {
        auto sink = std::make_shared<FileLogSink>(path, previous, 60);
        Log::AddSink(sink);
        for (int i = 0; i < 10; ++i)
            Log::Info("line ", i);
        Log::RemoveSink(sink.get());
    }
    EXPECT_EQ(read(path), (std::vector<std::string>{"[info] line 8", "[info] line 9"}));
    EXPECT_EQ(read(previous),
              (std::vector<std::string>{"[info] line 4", "[info] line 5", "[info] line 6", "[info] line 7"}));

    // A line longer than the bound still goes into a fresh file, once.
    {
        auto sink = std::make_shared<FileLogSink>(path, previous, 60);
        Log::AddSink(sink);
        Log::Info(std::string(100, 'x'));
        Log::Info("after");
        Log::RemoveSink(sink.get());
    }
    EXPECT_EQ(read(previous), (std::vector<std::string>{"[info] " + std::string(100, 'x')}));
    EXPECT_EQ(read(path), (std::vector<std::string>{"[info] after"}));
    std::remove(path.c_str());
    std::remove(previous.c_str());
}

TEST(Log, CaptureSeesLinesOnlyWhileInstalled) {
    Log::Info("before");
    std::vector<CaptureLogSink::Entry> seen;
    {
        ScopedLogCapture capture;
        Log::Warning("during");
        // Copied out because the capture ends with this scope.
        seen = capture.entries();
    }
    Log::Info("after");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "during");
    EXPECT_EQ(seen[0].level, LogLevel::Warning);
}

} // namespace
} // namespace kt
