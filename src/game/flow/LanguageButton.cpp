/*
 * Cycles the current language through a list of codes and shows its name. OnEnable takes a copy of
 * the list and finds the starting place; Apply then steps from there, stores the code, switches
 * the language and refreshes the label.
 */
#include "game/flow/LanguageButton.h"

#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/services/Localization.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/Text.h"
#include "game/flow/StoredSettings.h"

#include <algorithm>

namespace kt {

void LanguageButton::OnEnable() {
    Localization& localization = CurrentLocalization();
    allLanguageCodes = localization.languageCodes();
    const auto it =
        std::find(allLanguageCodes.begin(), allLanguageCodes.end(), localization.currentLanguage());
    // For an unknown code the search ends at the list's end: with three codes index is 3, and
    // Apply steps it to 4 and wraps to 0.
    index = static_cast<int>(it - allLanguageCodes.begin());
    language_.Follow([this] { ShowName(); });
    ShowName();
}

void LanguageButton::OnDisable() { language_.Stop(); }

void LanguageButton::Apply() {
    // Without this, index would wrap to 0 and read an element that doesn't exist.
    if (allLanguageCodes.empty()) return;
    index += 1;
    // Below 0 only when data set it so after the list was read; start again from the first code.
    if (index >= static_cast<int>(allLanguageCodes.size()) || index < 0) index = 0;
    const std::string& code = allLanguageCodes[static_cast<size_t>(index)];
    Engine::Current().settings().SetString(StoredSettings::kLanguage, code);
    CurrentLocalization().SetCurrentLanguage(code);
    // The name is looked up in the current language, so this follows the switch.
    ShowName();
}

void LanguageButton::ShowName() {
    if (Text* text = label.Get()) text->SetText(CurrentLocalization().Get("language.name"));
}

KT_COMPONENT(LanguageButton) {
    t.Field("allLanguageCodes", &LanguageButton::allLanguageCodes);
    t.Field("index", &LanguageButton::index);
    t.Field("label", &LanguageButton::label);
    t.Operation("Apply", &LanguageButton::Apply);
}

} // namespace kt
