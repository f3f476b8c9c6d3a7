/*
 * Turns values in the settings store into engine state, and picks the language a run starts in.
 * The readers clamp or default what they find, and the Apply functions pass the results to the
 * mixer, the platform service and the engine. Language choice is kept as plain functions over
 * strings and lists, which ApplyAtStart feeds from the store, the platform and the loaded tables.
 * Nothing here writes to the store.
 */
#include "game/flow/StoredSettings.h"

#include "engine/audio/AudioMixer.h"
#include "engine/platform/Platform.h"
#include "engine/runtime/Engine.h"
#include "engine/services/Localization.h"
#include "engine/services/SettingsStore.h"

#include <algorithm>
#include <cctype>

namespace kt {

namespace StoredSettings {

namespace {

// "pt_BR.UTF-8@euro" → "pt-BR"; "EN-us" → "en-US".
std::string Normalise(const std::string& system) {
    // Without an encoding or modifier suffix the search returns npos, and substr keeps the whole
    // string.
    std::string code = system.substr(0, system.find_first_of(".@"));
    std::replace(code.begin(), code.end(), '_', '-');
    const size_t dash = code.find('-');
    for (size_t i = 0; i < code.size(); ++i) {
        // The cast matters because tolower and toupper are undefined for negative char values.
        const auto c = static_cast<unsigned char>(code[i]);
        code[i] =
            static_cast<char>(dash == std::string::npos || i < dash ? std::tolower(c) : std::toupper(c));
    }
    return code;
}

// A code without a dash comes back whole, again through npos.
std::string LanguagePart(const std::string& code) { return code.substr(0, code.find('-')); }

bool Listed(const std::vector<std::string>& codes, const std::string& code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

} // namespace

int Volume(const char* key) {
    return std::clamp(Engine::Current().settings().GetInt(key, kDefaultVolume), 0, 100);
}

bool FullScreen() { return Engine::Current().settings().GetInt(kFullScreen, 0) != 0; }

int FrameRateCap() {
    // A negative stored cap, such as -5, reads as 0 and so means no cap.
    return std::max(0, Engine::Current().settings().GetInt(kFrameRateCap, kDefaultFrameRateCap));
}

void ApplyVolumes() {
    AudioMixer& mixer = Engine::Current().Service<AudioMixer>();
    // The store holds percentages while the mixer is given fractions: 80 becomes 0.8.
    mixer.SetGroupVolume(AudioMixer::kMusic, static_cast<float>(Volume(kMusicVolume)) / 100.0f);
    mixer.SetGroupVolume(AudioMixer::kEffects, static_cast<float>(Volume(kEffectsVolume)) / 100.0f);
}

void ApplyFullScreen() { Engine::Current().Service<Platform>().fullScreen = FullScreen(); }

void ApplyFrameRateCap() {
    Engine& engine = Engine::Current();
    const int cap = FrameRateCap();
    engine.Service<Platform>().frameRateCap = cap;
    engine.targetFrameRate = cap;
}

std::string MatchLanguage(const std::string& systemLanguage, const std::vector<std::string>& codes) {
    const std::string code = Normalise(systemLanguage);
    if (code.empty()) return {};
    if (Listed(codes, code)) return code;
    const std::string language = LanguagePart(code);
    if (Listed(codes, language)) return language;
    // The first entry in table order wins: "fr_CA" against "fr-FR", "fr-BE" gives "fr-FR".
    for (const std::string& listed : codes)
        if (LanguagePart(listed) == language) return listed;
    return {};
}

std::string StartLanguage(const std::string& stored, const std::vector<std::string>& systemLanguages,
                          const std::vector<std::string>& codes) {
    if (!stored.empty() && Listed(codes, stored)) return stored;
    // The system's order outranks closeness of match: "pt_PT" before "de_DE", with tables "de" and
    // "pt-BR", gives "pt-BR" although "de" fits the second preference better.
    for (const std::string& system : systemLanguages)
        if (std::string match = MatchLanguage(system, codes); !match.empty()) return match;
    return std::string(Localization::kFallbackLanguage);
}

void ApplyAtStart() {
    Engine& engine = Engine::Current();
    // The runners have read the tables with the content; a content folder without any has no language
    // to choose (and is not asked to read them again here).
    Localization& localization = engine.Service<Localization>();
    if (localization.loaded()) {
        const std::string language =
            StartLanguage(engine.settings().GetString(kLanguage), engine.Service<Platform>().systemLanguages,
                          localization.languageCodes());
        // StartLanguage can return the fallback without finding it in the codes, so its table is
        // checked before switching.
        if (localization.HasLanguage(language)) localization.SetCurrentLanguage(language);
    }
    ApplyVolumes();
    ApplyFullScreen();
    ApplyFrameRateCap();
}

} // namespace StoredSettings

} // namespace kt
