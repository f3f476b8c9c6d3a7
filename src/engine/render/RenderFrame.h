// One frame as the drawing back end sees it: plain data, rebuilt by the renderer every frame.
//
// Coordinates: world space is metres, +Y up, in the transforms' frame (x right, y up, z forward when
// looking along +z: left-handed); cameras' view matrices look along their +z with +x to the right of
// the screen. A triangle's front is the side that cross(b - a, c - a) points to. Screen space
// (interface quads) is pixels of the drawable with the origin at the top-left corner and y growing
// downwards. Viewports are pixels with the origin at the bottom-left corner (as GL wants them).
#pragma once

#include "engine/math/Color.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <vector>

namespace kt {

struct CameraView {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 position{0.0f};
    glm::ivec4 viewport{0, 0, 1, 1}; // x, y, width, height in pixels, bottom-left origin
    float nearPlane = 0.3f, farPlane = 1000.0f;
    bool drawSky = true; // false: clear to clearColor instead
    Color clearColor = Color::Black;
    bool isMain = false; // the main camera: the sun's shadow map is fitted around its view
};

struct SunState {
    bool enabled = false;
    glm::vec3 direction{0.0f, -1.0f, 0.0f}; // the direction light travels (unit)
    Color color = Color::White;
    float intensity = 1.0f;
    bool shadows = false;
    float shadowDistance = 40.0f;
};

struct EnvironmentState {
    Color ambient{0.4f, 0.4f, 0.45f, 1.0f};
    bool fog = false;
    Color fogColor = Color::White;
    float fogStart = 40.0f, fogEnd = 220.0f;
    Color skyTop{0.25f, 0.47f, 0.85f, 1.0f};
    Color skyHorizon{0.72f, 0.80f, 0.90f, 1.0f};
    Color skyGround{0.36f, 0.36f, 0.34f, 1.0f};
};

struct DrawItem {
    const Mesh* mesh = nullptr;         // valid for this frame
    const Material* material = nullptr; // valid for this frame
    glm::mat4 model{1.0f};
    bool castShadows = true;
    bool receiveShadows = true;
};

// A camera-facing quad in the world (particles, glints).
struct Billboard {
    glm::vec3 position{0.0f};
    glm::vec2 size{0.1f};  // metres
    float rotation = 0.0f; // degrees, about the view axis
    Color color = Color::White;
    const Texture* texture = nullptr; // none: a soft round dot
    bool additive = false;
};

// An interface quad in screen pixels, drawn in list order (later on top).
struct UiQuad {
    enum class Fill : uint8_t { None, Horizontal, Vertical, Radial360 };
    glm::vec2 corners[4]{};               // bottom-left, top-left, top-right, bottom-right of the element
    glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f}; // u0, v0 (top-left), u1, v1 (bottom-right) of the texture
    const Texture* texture = nullptr;     // none: plain colour
    Color color = Color::White;           // straight alpha, canvas-group alpha already applied
    Fill fill = Fill::None;
    float fillAmount = 1.0f; // 0..1 of the element shown
    int fillOrigin = 0;      // Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top; Radial360: 0 bottom, 1
                             // right, 2 top, 3 left
    bool fillClockwise = true; // Radial360
    // The interface shader's material floats, in the units of Graphic.h's UiMaterial: a horizontal
    // smear, an additive glow with a halo, and a glitch of slices displaced and colour channels split.
    float motionBlurDist = 0.0f;
    float glow = 0.0f;
    float glitchAmount = 0.0f;
    // Scissor in screen pixels (x, y, w, h, top-left origin); w < 0: none.
    glm::vec4 clip{0.0f, 0.0f, -1.0f, -1.0f};
};

struct RenderFrame {
    glm::ivec2 drawableSize{1280, 720};
    double time = 0.0;               // unscaled seconds, for shader animation (glitch)
    std::vector<CameraView> cameras; // in drawing order; none: the frame is cleared black
    SunState sun;
    EnvironmentState environment;
    std::vector<DrawItem> items; // opaque and transparent: the back end sorts by material
    std::vector<Billboard> billboards;
    std::vector<UiQuad> ui; // drawn over everything, after all cameras
};

} // namespace kt
