// Sets the engine's frame-rate target when it wakes. The windowed game paces its frames to the
// target (without vsync); the headless runner and tests step their own clock and ignore it.
#pragma once

#include "engine/core/Component.h"

namespace kt {

class TargetFramerateManager : public Component {
public:
    int targetFPS = 60; // frames per second, >= 1

    void Awake() override;
};

} // namespace kt
