// How long ago this process started, by the kernel's account: the start-up figures (the first frame's
// time from the process's start) count the loading of the program and its libraries too.
//
// Header-only, so that the bare window of the start-up benchmark, which links nothing of the engine,
// measures with the same clock as the game.
#pragma once

#include <time.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace kt {

// Milliseconds since the process started; -1 where /proc cannot tell. Field 22 of /proc/self/stat is
// the start in clock ticks since boot (the command's name may hold spaces, so fields are counted from
// its closing parenthesis).
inline double MillisecondsSinceProcessStart() {
    std::ifstream in("/proc/self/stat");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1.0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22) {
            timespec now{};
            clock_gettime(CLOCK_BOOTTIME, &now);
            const double startMs = std::stod(field) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
            return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6 -
                   startMs;
        }
    return -1.0;
}

} // namespace kt
