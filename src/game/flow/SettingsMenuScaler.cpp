#include "game/flow/SettingsMenuScaler.h"

#include "engine/scene/Reflect.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace kt {

void SettingsMenuScaler::OnEnable() { refreshDirty = true; }

void SettingsMenuScaler::Update() {
    if (refreshDirty) Refresh();
}

void SettingsMenuScaler::Refresh() {
    refreshDirty = false;
    float widest = baseTextWidth;
    for (const Ref<RectTransform>& text : texts)
        if (const RectTransform* rect = text.Get()) widest = std::max(widest, rect->size().x);
    const float extra = widest - baseTextWidth;
    if (RectTransform* rect = background.Get()) rect->SetSizeWithCurrentAnchors(0, extra + baseBGWidth);
    for (const Ref<RectTransform>& item : items)
        if (RectTransform* rect = item.Get()) rect->SetSizeWithCurrentAnchors(0, extra + baseItemWidth);
}

void SettingsMenuScaler::DelayedRefresh() {
    StopAllRoutines();
    StartRoutine(RefreshAfterTwoFrames());
}

Routine SettingsMenuScaler::RefreshAfterTwoFrames() {
    co_await WaitForFrames(2);
    Refresh();
}

KT_COMPONENT(SettingsMenuScaler) {
    t.Field("background", &SettingsMenuScaler::background);
    t.Field("items", &SettingsMenuScaler::items);
    t.Field("texts", &SettingsMenuScaler::texts);
    t.Field("baseTextWidth", &SettingsMenuScaler::baseTextWidth).Range(0.0, 10000.0, "canvas units");
    t.Field("baseBGWidth", &SettingsMenuScaler::baseBGWidth).Range(0.0, 10000.0, "canvas units");
    t.Field("baseItemWidth", &SettingsMenuScaler::baseItemWidth).Range(0.0, 10000.0, "canvas units");
    t.Operation("Refresh", &SettingsMenuScaler::Refresh);
    t.Operation("DelayedRefresh", &SettingsMenuScaler::DelayedRefresh);
}

} // namespace kt
