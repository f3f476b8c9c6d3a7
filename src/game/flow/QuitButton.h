// The settings page's quit control: `Quit` asks the engine to stop after the frame in progress (the
// window closes; `kickturn sim` ends).
#pragma once

#include "engine/core/Component.h"

namespace kt {

class QuitButton : public Component {
public:
    void Quit();
};

} // namespace kt
