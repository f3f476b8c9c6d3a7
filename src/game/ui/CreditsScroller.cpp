/*
 * Scrolls a rectangle in a loop. Start records the height that both OnEnable and the wrap in
 * Update return to, so neither may use it earlier.
 */
#include "game/ui/CreditsScroller.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/RectTransform.h"

namespace kt {

void CreditsScroller::Start() {
    rTrans = gameObject().GetComponent<RectTransform>();
    if (RectTransform* rect = rTrans.Get()) initialYPosition = rect->anchoredPosition.y;
    initialized = true;
}

void CreditsScroller::OnEnable() {
    if (!initialized) return; // the first enabling comes before Start, which takes the start height
    if (RectTransform* rect = rTrans.Get()) rect->anchoredPosition.y = initialYPosition;
}

void CreditsScroller::Update() {
    RectTransform* rect = rTrans.Get();
    if (!rect) return;
    float y = rect->anchoredPosition.y + speed * static_cast<float>(Time::deltaTime());
    // The overshoot is dropped, not carried over: from 999.5, a 0.02 s frame at speed 60 gives
    // 1000.7, past 1000, so y becomes the start height.
    if (y > finalYPosition) y = initialYPosition;
    posBuffer = {rect->anchoredPosition.x, y};
    rect->anchoredPosition = posBuffer;
}

KT_COMPONENT(CreditsScroller) {
    t.Field("speed", &CreditsScroller::speed);
    t.Field("finalYPosition", &CreditsScroller::finalYPosition);
}

} // namespace kt
