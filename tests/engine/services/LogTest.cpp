/*
 * Checks how log lines reach their sinks: a line is turned into text when a sink wants its level,
 * and is written with its level to a file. Sinks are registered with the global Log, so each test
 * takes its own out again, by hand or through a scoped capture.
 */
#include "engine/services/Log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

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
