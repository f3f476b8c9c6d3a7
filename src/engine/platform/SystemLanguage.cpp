/*
 * Asks SDL for the preferred locales first and reads the locale environment variables only when
 * SDL yields none.
 */
#include "engine/platform/SystemLanguage.h"

#include <SDL.h>

#include <cstdlib>

namespace kt {

std::vector<std::string> SystemPreferredLanguages() {
    std::vector<std::string> languages;
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        for (const SDL_Locale* l = locales; l->language; ++l) {
            std::string entry = l->language;
            if (l->country) entry += std::string("_") + l->country;
            languages.push_back(std::move(entry));
        }
        SDL_free(locales);
    }
    if (!languages.empty()) return languages;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        const std::string v = value;
        if (v != "C" && v != "POSIX" && v.rfind("C.", 0) != 0) languages.push_back(v);
        // The first variable that is set decides, even when it names no language: LC_ALL=C with
        // LANG=de_DE gives an empty list.
        break;
    }
    return languages;
}

} // namespace kt
