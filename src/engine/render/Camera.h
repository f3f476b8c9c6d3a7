// A camera: what the renderer draws the scene from, and into which part of the screen.
//
// The main camera is the first enabled camera (in creation order) on an active object tagged
// "MainCamera"; the sun's shadow map is fitted around its view. The viewport rectangle is in screen
// fractions (x, y, width, height, from the bottom-left corner); the rest of the screen stays black.
// A camera looks along its object's +z with +x to the right of the screen and +y up.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/RenderRegistry.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace kt {

class Camera : public Component {
public:
    // What the viewport shows where no geometry is: the sky, or `backgroundColor`.
    enum class ClearFlags { Skybox, SolidColor };

    static Camera* main();
    // The main camera among the registered (enabled) ones only: the renderer's cheap per-frame look-up.
    static Camera* RegisteredMain(const RenderRegistry& registry);

    float fieldOfView = 60.0f;    // vertical, degrees (1..179)
    float nearClipPlane = 0.3f;   // metres
    float farClipPlane = 1000.0f; // metres
    glm::vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};
    float depth = 0.0f; // cameras draw in increasing depth
    ClearFlags clearFlags = ClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};

    // The viewport in pixels (x, y, width, height from the bottom-left corner) on a drawable of this
    // size, rounded as the renderer draws it: `rect` clamped to the screen, at least one pixel across.
    glm::ivec4 PixelRect(glm::ivec2 drawableSize) const;

    void OnEnable() override;
    void OnDisable() override;

    RenderSequence renderSequence;
};

} // namespace kt
