#include "game/flow/SettingsMenuScaler.h"

#include "engine/scene/Reflect.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace kt {

namespace {
bool AnchorsTogetherOnX(const RectTransform& rect) { return rect.anchorMin.x == rect.anchorMax.x; }

// The laid-out width; before the element's first layout (the frame it was enabled in), the width its
// data gives it where the anchors do not stretch it.
float WidthOf(const RectTransform& rect) {
    if (rect.size().x == 0.0f && AnchorsTogetherOnX(rect)) return rect.sizeDelta.x;
    return rect.size().x;
}

// Changes the width only, through sizeDelta, so that the height stays whatever the layout makes it,
// also before the first layout (when the laid-out size still reads 0 by 0).
void SetWidth(RectTransform& rect, float width) {
    if (AnchorsTogetherOnX(rect))
        rect.sizeDelta.x = width;
    else
        rect.sizeDelta.x += width - rect.size().x;
}
} // namespace

void SettingsMenuScaler::OnEnable() { refreshDirty = true; }

void SettingsMenuScaler::Update() {
    if (refreshDirty) Refresh();
}

void SettingsMenuScaler::Refresh() {
    refreshDirty = false;
    float widest = baseTextWidth;
    for (const Ref<RectTransform>& text : texts)
        if (const RectTransform* rect = text.Get()) widest = std::max(widest, WidthOf(*rect));
    const float extra = widest - baseTextWidth;
    if (RectTransform* rect = background.Get()) SetWidth(*rect, extra + baseBGWidth);
    for (const Ref<RectTransform>& item : items)
        if (RectTransform* rect = item.Get()) SetWidth(*rect, extra + baseItemWidth);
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
