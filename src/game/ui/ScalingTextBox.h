// A box that sizes itself around a text: once per frame the `affected` rectangle (the box's picture)
// becomes the `target` rectangle's size (the text's) plus `xPadding` and `yPadding` on each side.
//
// The text's rectangle is usually sized to its text by a ContentSizeFitter (docs/ui.md), so the box
// follows the text as it changes. The size read is that of the last layout: the box follows a change
// of the text one frame later, and keeps its data size until the text has been laid out once.
#pragma once

#include "engine/core/Component.h"

#include <glm/vec2.hpp>

namespace kt {

class RectTransform;

class ScalingTextBox : public Component {
public:
    Ref<RectTransform> affected; // the rectangle resized
    Ref<RectTransform> target;   // the text's rectangle
    float xPadding = 20.0f;      // canvas units on the left and on the right
    float yPadding = 10.0f;      // canvas units at the top and at the bottom
    glm::vec2 sizeVector{0.0f};  // the size given to `affected` last

    void Update() override;
};

} // namespace kt
