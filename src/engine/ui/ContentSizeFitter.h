// Sizes its object's rectangle around a text: the text's preferred width and/or height plus padding
// on both sides (a 100 x 30 text with padding 20, 10 gives a 140 x 50 box).
//
// The text is `text` (a label inside the box, say), or the Text on the same object when unset; the
// preferred height is taken at the width the text is drawn in (the box's when the text is on the box
// itself: give such a text a centred alignment, as it is drawn in the whole box, padding included).
// Applied during layout, before the rectangle is computed, so the size is current in the same frame.
#pragma once

#include "engine/core/Component.h"

#include <glm/vec2.hpp>

namespace kt {

class Text;

class ContentSizeFitter final : public Component {
public:
    enum class FitMode { Unconstrained, PreferredSize };

    FitMode horizontalFit = FitMode::PreferredSize;
    FitMode verticalFit = FitMode::PreferredSize;
    glm::vec2 padding{0.0f}; // canvas units on each side
    Ref<Text> text;

    // Sets the rectangle's size now (the layout calls it); `parentSize` is the parent's rectangle size.
    void Fit(glm::vec2 parentSize);
};

} // namespace kt
