// The developer's screenshot key: left Shift, read from the keyboard directly, asks the screen-capture
// utility for a picture of what the frame after the press draws, with capture id 0.
//
// The component knows neither a clock nor a file: the window's side names the PNG from the date and
// time, writes it under screenshots/ in the data folder and reports it in the back-end log (see
// engine/platform/Screenshot.h), so a ride's trace is the same with or without a picture. Headless
// the request does nothing. `comp` is the scene's ScreenCapture; unset, the one on this object; with
// neither the key does nothing.
#pragma once

#include "engine/core/Component.h"

namespace kt {

class ScreenCapture;

class Screenshotter : public Component {
public:
    static constexpr int kCaptureId = 0;

    Ref<ScreenCapture> comp;

    void Update() override;
};

} // namespace kt
