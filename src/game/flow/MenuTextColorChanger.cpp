/*
 * Sets a text's colour to one of two configured values when data calls the matching operation. The
 * change is immediate, and nothing remembers the colour the text had before, so `defaultColor` is
 * what a deselected entry returns to.
 */
#include "game/flow/MenuTextColorChanger.h"

#include "engine/scene/Reflect.h"
#include "engine/ui/Text.h"

namespace kt {

void MenuTextColorChanger::ToDefault() {
    if (Text* text = target.Get()) text->color = defaultColor;
}

void MenuTextColorChanger::ToHighlight() {
    if (Text* text = target.Get()) text->color = highlightColor;
}

KT_COMPONENT(MenuTextColorChanger) {
    t.Field("target", &MenuTextColorChanger::target);
    t.Field("defaultColor", &MenuTextColorChanger::defaultColor);
    t.Field("highlightColor", &MenuTextColorChanger::highlightColor);
    t.Operation("ToDefault", &MenuTextColorChanger::ToDefault);
    t.Operation("ToHighlight", &MenuTextColorChanger::ToHighlight);
}

} // namespace kt
