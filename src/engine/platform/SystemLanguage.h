// The languages the player's system prefers, as the window reads them for Platform::systemLanguages.
#pragma once

#include <string>
#include <vector>

namespace kt {

// Most preferred first, each "language" or "language_COUNTRY" ("de", "pt_BR"); empty when the system
// names none. SDL's list where it has one (it needs no subsystem started), else the first of
// LC_ALL, LC_MESSAGES and LANG that is set ("C" and "POSIX" name no language).
std::vector<std::string> SystemPreferredLanguages();

} // namespace kt
