/*
 * Passes each line to the registered sinks that want its level, or to standard error when none is
 * registered.
 */
#include "engine/platform/BackendLog.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace kt {

namespace {
std::vector<std::shared_ptr<LogSink>>& Sinks() {
    static std::vector<std::shared_ptr<LogSink>> sinks;
    return sinks;
}
} // namespace

void BackendLog::Write(LogLevel level, std::string_view text) {
    // Walks a copy, so a sink that adds or removes sinks while writing does not upset the loop.
    const auto sinks = Sinks();
    if (sinks.empty()) {
        std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level).data(), static_cast<int>(text.size()),
                     text.data());
        return;
    }
    for (const auto& sink : sinks)
        if (sink->Wants(level)) sink->Write(level, text);
}

void BackendLog::AddSink(std::shared_ptr<LogSink> sink) {
    if (sink) Sinks().push_back(std::move(sink));
}

void BackendLog::RemoveSink(const LogSink* sink) {
    // Removes every entry for the sink, even if it was added twice.
    std::erase_if(Sinks(), [&](const auto& s) { return s.get() == sink; });
}

} // namespace kt
