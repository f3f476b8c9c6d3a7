/*
 * Stores a sizeDelta that makes anchor span plus sizeDelta equal the text's preferred size plus
 * padding. Width is settled before height, because the height depends on where the text wraps.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace kt {

void ContentSizeFitter::Fit(glm::vec2 parentSize) {
    RectTransform* rt = gameObject().GetComponent<RectTransform>();
    Text* source = text.Get();
    if (!source) source = gameObject().GetComponent<Text>();
    if (!rt || !source) return;
    const glm::vec2 span = (rt->anchorMax - rt->anchorMin) * parentSize;
    float width = span.x + rt->sizeDelta.x;
    if (horizontalFit == FitMode::PreferredSize) {
        width = source->preferredWidth() + 2.0f * padding.x;
        // Layout adds the anchor span back, so it is taken off here: a 300 wide parent with
        // anchors 0 and 0.5 has a span of 150, and a wanted width of 140 is stored as -10.
        rt->sizeDelta.x = width - span.x;
    }
    if (verticalFit == FitMode::PreferredSize) {
        // The text wraps at the width it is drawn in: the box's when it is the box, else its own.
        const bool own = &source->gameObject() == &gameObject();
        const RectTransform* textRect = source->rectTransform();
        const float textWidth = own || !textRect ? width : textRect->rect().size.x;
        rt->sizeDelta.y = source->PreferredHeightFor(textWidth) + 2.0f * padding.y - span.y;
    }
}

KT_ENUM(ContentSizeFitter::FitMode, {"Unconstrained", 0}, {"PreferredSize", 1})

KT_COMPONENT(ContentSizeFitter) {
    t.Field("horizontalFit", &ContentSizeFitter::horizontalFit);
    t.Field("verticalFit", &ContentSizeFitter::verticalFit);
    t.Field("padding", &ContentSizeFitter::padding);
    t.Field("text", &ContentSizeFitter::text);
}

} // namespace kt
