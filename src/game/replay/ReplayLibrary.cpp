/*
 * Turns one scene's folder of replay files into a sorted list. ListReplays picks files by name,
 * lets ReadEntry fill an entry from each one's "replay" object, then marks and sorts them.
 * NewestAttempt relies on that order. No state is kept, so each call reads the disk again.
 */
#include "game/replay/ReplayLibrary.h"

#include "engine/services/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace kt {

namespace fs = std::filesystem;

namespace {

bool ReadEntry(const fs::path& path, const std::string& scene, ReplayEntry& entry) {
    std::ifstream in(path, std::ios::binary);
    // With exceptions off, malformed or unreadable input gives a discarded value, which is not an
    // object and so fails the check below.
    const nlohmann::json root = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    const auto replay = root.is_object() ? root.find("replay") : root.end();
    if (!root.is_object() || replay == root.end() || !replay->is_object()) {
        Log::Warning("replays: ", path.string(), ": not a replay (no \"replay\" object); left out");
        return false;
    }
    // The fallback's type selects the type read: 0LL reads a long long, false accepts only a JSON
    // boolean. A missing or mistyped key yields the fallback, so it never rejects the file.
    const auto get = [&](const char* key, auto fallback) {
        const auto at = replay->find(key);
        using T = decltype(fallback);
        if (at == replay->end()) return fallback;
        if constexpr (std::is_same_v<T, bool>)
            return at->is_boolean() ? at->get<bool>() : fallback;
        else
            return at->is_number() ? at->get<T>() : fallback;
    };
    entry.path = path.string();
    entry.scene = scene;
    entry.attempt = get("attempt", 0);
    entry.completed = get("completed", false);
    entry.frames = get("frames", 0LL);
    entry.seconds = get("seconds", 0.0);
    return true;
}

} // namespace

std::string AttemptFileName(long long number) {
    char name[40];
    std::snprintf(name, sizeof name, "attempt-%06lld.json", number);
    return name;
}

std::optional<long long> AttemptNumberOf(const std::string& name) {
    constexpr std::string_view prefix = "attempt-", suffix = ".json";
    // The `<=` demands at least one character between prefix and suffix: "attempt-.json" is
    // refused, and std::stoll never sees an empty string.
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
        return std::nullopt;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // Eighteen digits always fit a long long, so std::stoll cannot throw out of range.
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 18)
        return std::nullopt;
    return std::stoll(digits);
}

std::vector<ReplayEntry>
ListReplays(const std::string& folder, const std::string& scene,
            const std::function<bool(const std::string&, const std::string&)>& isStale) {
    std::vector<ReplayEntry> entries;
    std::error_code error;
    const fs::path dir = fs::path(folder) / scene;
    // A scene without a folder gives an empty list, not an error.
    if (!fs::is_directory(dir, error)) return entries;
    for (const fs::directory_entry& file : fs::directory_iterator(dir, error)) {
        const std::string name = file.path().filename().string();
        const bool best = name == kBestReplayFile;
        const std::optional<long long> number = AttemptNumberOf(name);
        if (!best && !number) continue;
        ReplayEntry entry;
        if (!ReadEntry(file.path(), scene, entry)) continue;
        entry.best = best;
        // The file's counter orders the attempts, whatever the file says of itself.
        if (!best) entry.attempt = static_cast<int>(*number);
        // Calling an empty std::function would throw; without a check, entries stay not stale.
        if (isStale) entry.stale = isStale(entry.path, scene);
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(), [](const ReplayEntry& a, const ReplayEntry& b) {
        if (a.best != b.best) return a.best;
        return a.attempt > b.attempt;
    });
    return entries;
}

std::string NewestAttempt(const std::string& folder, const std::string& scene) {
    // The first entry that isn't the best run has the highest number. An unreadable newest file
    // was left out, so the next older one is returned.
    for (const ReplayEntry& entry : ListReplays(folder, scene, {}))
        if (!entry.best) return entry.path;
    return {};
}

} // namespace kt
