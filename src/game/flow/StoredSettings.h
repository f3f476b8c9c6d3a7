// The settings of the settings page beyond its switches, and the one place that turns stored values
// into what the engine does with them.
//
// Settings-store keys (integers unless said):
//   "Language"       string, a language code ("de", "pt-BR"); absent: see StartLanguage
//   "MusicVolume"    0..100, absent = 100: the volume of the "Music" group of sound sources
//   "EffectsVolume"  0..100, absent = 100: the volume of the "Effects" group
//   "FullScreen"     0/1, absent = 0: the window asks for full screen
//   "FrameRateCap"   frames per second, absent = 60; 0 = no cap
// Out-of-range stored values are clamped when read (a volume of 250 plays at 100), never rewritten.
//
// Apply* read the store and hand the values on: volumes to the AudioMixer, full screen and the cap to
// the Platform service (the window honours them; headless they are kept and ignored), the cap also to
// Engine::targetFrameRate, which paces the window where the display does not.
#pragma once

#include <string>
#include <vector>

namespace kt {

namespace StoredSettings {

inline constexpr const char* kLanguage = "Language";
inline constexpr const char* kMusicVolume = "MusicVolume";
inline constexpr const char* kEffectsVolume = "EffectsVolume";
inline constexpr const char* kFullScreen = "FullScreen";
inline constexpr const char* kFrameRateCap = "FrameRateCap";

inline constexpr int kDefaultVolume = 100;
inline constexpr int kDefaultFrameRateCap = 60;
// The caps the settings page offers, in the order it cycles them; 0 is "no cap".
inline constexpr int kFrameRateCaps[] = {30, 60, 120, 144, 0};

// 0..100.
int Volume(const char* key);
bool FullScreen();
// >= 0; 0 means no cap.
int FrameRateCap();

void ApplyVolumes();
void ApplyFullScreen();
void ApplyFrameRateCap();

// The language a start begins in: the stored code where it has a table; else the first of the system's
// preferred languages (Platform::systemLanguages) that has one; else English. A system language
// matches the table of the same code ("pt_BR" and "pt-BR" → "pt-BR"), else the table of its language
// alone ("de_DE" → "de"), else a table of the same language for another country ("pt_PT" → "pt-BR").
std::string StartLanguage(const std::string& stored, const std::vector<std::string>& systemLanguages,
                          const std::vector<std::string>& codes);
// The table code one system language matches; empty when none does.
std::string MatchLanguage(const std::string& systemLanguage, const std::vector<std::string>& codes);

// Once at the start of a run, before the first scene and after the language tables were read: the
// start language, the volumes, full screen and the cap. Scenes apply the last three again through
// SettingsApplier.
void ApplyAtStart();

} // namespace StoredSettings

} // namespace kt
