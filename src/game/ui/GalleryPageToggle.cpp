/*
 * Turns one button into alternating calls to a page's entrance and exit, with a flag remembering
 * which came last.
 */
#include "game/ui/GalleryPageToggle.h"

#include "engine/input/Input.h"
#include "engine/scene/Reflect.h"
#include "game/ui/PageAnimHandler.h"

namespace kt {

void GalleryPageToggle::Update() {
    if (Input::GetPlayer("Default").GetButtonDown(action)) Toggle();
}

void GalleryPageToggle::Toggle() {
    PageAnimHandler* handler = page.Get();
    if (!handler) return;
    // Flipped only once the page is known to exist, so a press without one does not upset the
    // alternation.
    entered = !entered;
    if (entered)
        handler->Call_TweenIn();
    else
        handler->Call_TweenOut();
}

KT_COMPONENT(GalleryPageToggle) {
    t.Field("page", &GalleryPageToggle::page);
    t.Field("action", &GalleryPageToggle::action);
    t.Field("entered", &GalleryPageToggle::entered);
    t.Operation("Toggle", &GalleryPageToggle::Toggle);
}

} // namespace kt
