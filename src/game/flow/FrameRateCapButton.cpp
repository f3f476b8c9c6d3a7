/*
 * Steps the stored frame-rate cap through a fixed list and shows it. Apply writes the store first,
 * then has StoredSettings apply the cap and the label read it back, so no copy is held here.
 */
#include "game/flow/FrameRateCapButton.h"

#include "engine/runtime/Engine.h"
#include "engine/scene/Reflect.h"
#include "engine/services/Localization.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/Text.h"
#include "game/flow/StoredSettings.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace kt {

void FrameRateCapButton::OnEnable() {
    language_.Follow([this] { UpdateLabel(); });
    UpdateLabel();
}

void FrameRateCapButton::OnDisable() { language_.Stop(); }

void FrameRateCapButton::Apply() {
    const auto& caps = StoredSettings::kFrameRateCaps;
    const auto at = std::find(std::begin(caps), std::end(caps), StoredSettings::FrameRateCap());
    // The end test comes first because std::next must not be called on the end iterator. From 60
    // this gives 120; from 0, the last entry, or an unlisted 75 it gives 30.
    const auto next =
        at == std::end(caps) || std::next(at) == std::end(caps) ? std::begin(caps) : std::next(at);
    Engine::Current().settings().SetInt(StoredSettings::kFrameRateCap, *next);
    StoredSettings::ApplyFrameRateCap();
    UpdateLabel();
}

void FrameRateCapButton::UpdateLabel() {
    Text* text = label.Get();
    if (!text) return;
    const int cap = StoredSettings::FrameRateCap();
    // 0 stands for no cap, so it is shown as a word instead of a number.
    text->SetText(cap == 0 ? CurrentLocalization().Get("settings.fps.off") : std::to_string(cap));
}

KT_COMPONENT(FrameRateCapButton) {
    t.Field("label", &FrameRateCapButton::label);
    t.Operation("Apply", &FrameRateCapButton::Apply);
    t.Operation("UpdateLabel", &FrameRateCapButton::UpdateLabel);
}

} // namespace kt
