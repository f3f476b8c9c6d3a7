// The settings page's language button: each press moves to the next language of the list, wrapping
// from the last to the first, and shows the chosen language's own name.
//
// When enabled it reads the current language and the list of languages (`allLanguageCodes`) and puts
// `index` at the current code's place in the list (the list's length when the code is not in it, so
// the next Apply chooses the first). `Apply` steps `index` (back to 0 past the end), makes that code the
// current language (every localised text changes at once), stores it in "Language" (a string) so the
// next start begins in it, and shows its name. An empty list changes nothing.
//
// `label` (optional) is the Text that shows the current language's "language.name" in that language,
// refreshed when enabled and after every change of language.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/LocalizedText.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kt {

class Text;

class LanguageButton : public Component {
public:
    std::vector<std::string> allLanguageCodes;
    int index = 0;
    Ref<Text> label;

    void OnEnable() override;
    void OnDisable() override;

    void Apply();

private:
    void ShowName();
    LanguageFollower language_;
};

} // namespace kt
