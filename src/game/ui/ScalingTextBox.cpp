/*
 * Copies one rectangle's size, enlarged by a padding, onto another rectangle every frame.
 */
#include "game/ui/ScalingTextBox.h"

#include "engine/scene/Reflect.h"
#include "engine/ui/RectTransform.h"

namespace kt {

void ScalingTextBox::Update() {
    RectTransform* box = affected.Get();
    const RectTransform* text = target.Get();
    if (!box || !text || !text->isLaidOut()) return;
    // The padding counts twice, once per side: a 100 by 20 text with the default paddings becomes
    // a 140 by 40 box.
    sizeVector = text->size() + 2.0f * glm::vec2(xPadding, yPadding);
    box->SetSize(sizeVector);
}

KT_COMPONENT(ScalingTextBox) {
    t.Field("affected", &ScalingTextBox::affected);
    t.Field("target", &ScalingTextBox::target);
    t.Field("xPadding", &ScalingTextBox::xPadding);
    t.Field("yPadding", &ScalingTextBox::yPadding);
}

} // namespace kt
