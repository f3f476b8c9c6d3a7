// Shows the text of a localisation key in the current language.
//
// Sets `text` (the Text on the same object when unset) to the key's text when enabled, and again each
// time the language changes while it is enabled; a key without a text in any table shows as the key.
// In data: {"type": "LocalizedText", "fields": {"key": "hint.keyboard"}} next to a Text.
#pragma once

#include "engine/core/Component.h"

#include <cstdint>
#include <string>

namespace kt {

class Localization;
class Text;

// The engine's localisation, with the tables of content/locales read on first use.
Localization& CurrentLocalization();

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
    uint64_t subscription_ = 0;
};

} // namespace kt
