/*
 * Sets off its tweens once, at Start, in one of two modes: with justAnimate it fades and scales
 * one object, otherwise it moves up to two texts in depth, the second later than the first.
 */
#include "game/ui/VarnixController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/scene/Reflect.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Graphic.h"

namespace kt {

void VarnixController::Start() {
    if (justAnimate) {
        GameObject* object = objectToAnimate.Get();
        if (!object) return;
        if (Graphic* picture = object->GetComponent<Graphic>()) {
            // The callbacks run long after Start has returned, so they hold a copy of this
            // reference and not the local pointer.
            const Ref<Graphic> ref(picture);
            // Each pass takes 0.3 s, so 100000 of them last over eight hours.
            Tweens::Fade(
                *picture, [ref] { return ref->color; }, [ref](const Color& c) { ref->color = c; }, 1.0f, 0.3f)
                .SetLoops(100000, LoopType::Yoyo)
                .SetEase(Ease::InOutQuad);
        }
        Tweens::Scale(object->transform(), 1.0f, 0.5f).SetDelay(1.0f).SetEase(Ease::OutQuad);
        return;
    }
    const float delays[2] = {1.2f, 2.0f};
    // Bounded by the delays and by the list: a shorter txt is fine, and entries after the second
    // are ignored.
    for (size_t i = 0; i < 2 && i < txt.size(); ++i)
        if (Transform* text = txt[i].Get())
            Tweens::MoveLocalZ(*text, kTextZ, 1.0f).SetDelay(delays[i]).SetEase(Ease::OutBack);
}

KT_COMPONENT(VarnixController) {
    t.Field("txt", &VarnixController::txt);
    t.Field("justAnimate", &VarnixController::justAnimate);
    t.Field("objectToAnimate", &VarnixController::objectToAnimate);
}

} // namespace kt
