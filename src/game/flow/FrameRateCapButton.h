// The settings page's frame-rate cap: "FrameRateCap" (frames per second, absent = 60; 0 = no cap).
//
// Each `Apply` moves to the next cap of 30, 60, 120, 144 and no cap, wrapping to 30; a stored cap that
// is not one of them moves to 30. The cap is stored and applied at once (Platform::frameRateCap and
// Engine::targetFrameRate; `--uncapped` still wins in the window). `label` (optional) shows the cap as
// a number, or the text of "settings.fps.off" for no cap, again after every change of language.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/LocalizedText.h"

#include <cstdint>

namespace kt {

class Text;

class FrameRateCapButton : public Component {
public:
    Ref<Text> label;

    void OnEnable() override;
    void OnDisable() override;

    void Apply();
    void UpdateLabel();

private:
    LanguageFollower language_;
};

} // namespace kt
