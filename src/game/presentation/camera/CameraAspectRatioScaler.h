// Keeps a 16:9 picture on any screen: the camera on the same object draws into the largest 16:9
// rectangle centred on the screen, and the rest stays black (bars above and below on a narrower
// screen, left and right on a wider one).
//
// The viewport is set before the first frame and again in any frame whose screen size (the renderer's
// drawable, in pixels) differs from the one last used. A screen with no area (a minimised window
// reports a height of 0) keeps the viewport it had, so the picture is never divided by zero.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace kt {

class Camera;

class CameraAspectRatioScaler : public Component {
public:
    Ref<Camera> cam;       // the camera on the same object, taken before the first frame
    int screenWBuffer = 0; // pixels, the screen size the viewport was last fitted to
    int screenHBuffer = 0;

    void Start() override;
    void Update() override;

    static constexpr double kTargetAspect = 16.0 / 9.0;
    // The viewport (x, y, width, height in screen fractions) that fits 16:9 into a screen of `size`
    // pixels; nothing for a screen with no area.
    static bool Fit(glm::ivec2 size, glm::vec4& rect);

private:
    void Refit(glm::ivec2 size);
};

} // namespace kt
