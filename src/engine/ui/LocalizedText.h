// Shows the text of a localisation key in the current language.
//
// Sets `text` (the Text on the same object when unset) to the key's text when enabled, and again each
// time the language changes while it is enabled; a key without a text in any table shows as the key.
// In data: {"type": "LocalizedText", "fields": {"key": "hint.keyboard"}} next to a Text.
#pragma once

#include "engine/core/Component.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kt {

class Localization;
class Text;

// The engine's localisation, with the tables of content/locales read on first use.
Localization& CurrentLocalization();

// Hears every change of the current language while it follows: a component that shows texts calls
// Follow in OnEnable and Stop in OnDisable. Following again while following changes nothing.
class LanguageFollower {
public:
    void Follow(std::function<void()> changed);
    void Stop();

private:
    uint64_t subscription_ = 0;
};

class LocalizedText final : public Component {
public:
    std::string key;
    Ref<Text> text;

    // Shows another key at once.
    void SetKey(std::string value);
    // Sets the text from the key now.
    void Refresh();

    void OnEnable() override;
    void OnDisable() override;

private:
    LanguageFollower language_;
};

} // namespace kt
