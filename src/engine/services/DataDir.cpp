/*
 * Chooses the per-user data folder from environment variables, then the password database, then
 * the working folder, and tries to create it.
 */
#include "engine/services/DataDir.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace kt {

namespace {

// Treats a variable set to "" like an unset one, so the search moves on to the next source.
const char* NonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

std::filesystem::path HomeDir() {
    if (const char* home = NonEmptyEnv("HOME")) return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir)
        return entry->pw_dir;
    // No home at all (a bare service account): fall back to the working folder rather than to "/".
    return ".";
}

std::filesystem::path FindDataDir() {
    // Taken as it is, even when relative, unlike XDG_DATA_HOME below.
    if (const char* dir = NonEmptyEnv("KICKTURN_DATA_DIR")) return dir;
    if (const char* xdg = NonEmptyEnv("XDG_DATA_HOME"); xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "kickturn";
    return HomeDir() / ".local" / "share" / "kickturn";
}

} // namespace

std::string UserDataDir() {
    const std::filesystem::path dir = FindDataDir();
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    return dir.string();
}

} // namespace kt
