// Colours a text for a menu highlight: data binds `ToHighlight` to an entry's (or a control's) select
// event and `ToDefault` to its deselect event.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"

namespace kt {

class Text;

class MenuTextColorChanger : public Component {
public:
    Ref<Text> target;
    Color defaultColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color highlightColor{1.0f, 0.0f, 0.0f, 1.0f};

    void ToDefault();
    void ToHighlight();
};

} // namespace kt
