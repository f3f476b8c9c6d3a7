// A camera: what the renderer draws the scene from, and into which part of the screen.
//
// The main camera is the first enabled camera on an active object tagged "MainCamera". The viewport
// rectangle is in screen fractions (x, y, width, height), the rest of the screen stays black.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"

#include <glm/vec4.hpp>

namespace kt {

class Camera : public Component {
public:
    static Camera* main();

    float fieldOfView = 60.0f;    // vertical, degrees (1..179)
    float nearClipPlane = 0.3f;   // metres
    float farClipPlane = 1000.0f; // metres
    glm::vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};
    float depth = 0.0f; // cameras draw in increasing depth
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
};

} // namespace kt
