/*
 * Turns a press of left Shift into one capture request.
 */
#include "game/ui/Screenshotter.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/platform/Screenshot.h"
#include "engine/scene/Reflect.h"

namespace kt {

void Screenshotter::Update() {
    if (!Input::GetKeyDown(Key::LeftShift)) return;
    ScreenCapture* capture = comp.Get();
    // Looked up on each press while comp is empty, so a ScreenCapture added to this object later
    // is found.
    if (!capture) capture = gameObject().GetComponent<ScreenCapture>();
    if (capture) capture->CaptureScreenshot(kCaptureId);
}

KT_COMPONENT(Screenshotter) { t.Field("comp", &Screenshotter::comp); }

} // namespace kt
