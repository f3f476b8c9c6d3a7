// A canvas: the root of an interface drawn over the game's picture (a screen-space overlay).
//
// Everything below the canvas's object in the Transform hierarchy that has a RectTransform is laid
// out in canvas units and drawn by the UiSystem after every camera. The canvas's own rectangle is, by
// `renderMode`:
//
//   ScreenSpaceCamera   the viewport of `worldCamera`, or of the main camera when that is empty (the
//                       default): a 16:9 picture with black bars keeps the interface inside the
//                       picture; with no camera enabled, the whole drawable
//   ScreenSpaceOverlay  the whole drawable, bars included
//
// Its size in canvas units is that rectangle's pixels divided by the scale factor:
//
//   ScaleWithScreenSize  scale = 2 ^ lerp(log2(W / refW), log2(H / refH), matchWidthOrHeight)
//                        (0 follows the width, 1 the height, 0.5 a logarithmic blend of both)
//   ConstantPixelSize    scale = scaleFactor
//
// with W x H the rectangle's pixels. At 1920x1080 with the default reference a canvas unit is a pixel;
// at 1280x720 it is 2/3 of one; a 2560x1080 window whose camera draws 1920x1080 between side bars
// lays the canvas out as at 1920x1080, 320 pixels in from the left. The system keeps a top-level
// canvas's Transform at its rectangle's centre with the scale factor as its scale, so world positions
// under it are screen pixels (bottom-left origin of the drawable, y up) and a component that moves a
// world position (a follower) moves on screen. Pointers are screen pixels too, so they reach what is
// drawn under them wherever the rectangle lies.
//
// Depth: an element's z (its pivot's distance behind the canvas plane, canvas units, in the canvas's
// frame: its own and its parents' local z, scaled by their scales) draws it in perspective, seen by
// an eye `perspectiveDistance` units in front of the canvas's centre. The whole element is scaled
// about that centre by
//
//   depth scale = perspectiveDistance / (perspectiveDistance + z)     (at most kMaxDepthScale)
//
// so an element behind the plane (z > 0) draws smaller and pulled towards the centre, one in front
// (z < 0) larger and pushed out, and z = 0 draws exactly as without depth. At the default 500, z = 1000
// is a third of the size, a third of the way out from the centre: an element tweened from there to
// z = 0 pops towards the player into its place. Pointers hit what is drawn. A perspectiveDistance of 0
// or less lays the canvas out flat (z is dropped).
//
// Canvases draw in increasing sortingOrder (later on top), equal orders in the order they were
// enabled. A canvas below another canvas is part of that one: laid out as an element, drawn in its
// hierarchy order, its own scaling, rectangle and sorting unused.
#pragma once

#include "engine/core/Component.h"
#include "engine/scene/DataEvent.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace kt {

class Camera;
class Selectable;

// The scale factor of a canvas scaled with the screen (see above); 1 for a degenerate size.
float CanvasScaleFor(glm::vec2 screenPixels, glm::vec2 referenceResolution, float matchWidthOrHeight);

class Canvas final : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };

    RenderMode renderMode = RenderMode::ScreenSpaceCamera;
    Ref<Camera> worldCamera; // ScreenSpaceCamera: the camera whose picture it covers; empty: the main one
    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    glm::vec2 referenceResolution{1920.0f, 1080.0f}; // pixels
    float matchWidthOrHeight = 0.5f;                 // 0 width .. 1 height
    float scaleFactor = 1.0f;                        // ConstantPixelSize: pixels per canvas unit
    int sortingOrder = 0;
    float perspectiveDistance = 500.0f; // canvas units from the eye to the canvas; <= 0: flat
    // Selected when navigation starts with nothing selected (the topmost canvas that has one wins), and,
    // for keyboard and pad users, when it comes up or the selection goes away (UiSystem.h).
    Ref<Selectable> firstSelected;
    // Raised by UiSystem::Cancel(), on every active canvas, top canvas first. Calls here make Escape or
    // the pad's east button the interface's (the press does not also reach "Back To Menu").
    DataEvent onCancel;

    // Pixels per canvas unit and the size in canvas units, as of the last layout.
    float currentScaleFactor() const { return currentScale_; }
    glm::vec2 size() const { return size_; }
    // The screen rectangle it covered in the last layout: pixels x, y, width, height from the
    // drawable's bottom-left corner.
    glm::vec4 pixelRect() const { return pixelRect_; }
    // The rectangle it covers on a drawable of this size now (see renderMode).
    glm::vec4 PixelRectFor(glm::ivec2 drawableSize) const;
    // The pixels per canvas unit for a drawable of this size.
    float ScaleFactorFor(glm::vec2 screenPixels) const;
    // The depth scale of an element at depth z (see above); 1 for a flat canvas.
    float DepthScaleAt(float z) const;
    // An element's matrix to screen pixels (bottom-left origin) as drawn with depth: `flat` scaled by
    // the depth scale of its origin about the centre of the rectangle of the last layout.
    glm::mat4 WithDepth(const glm::mat4& flat) const;
    // The largest depth scale: an element at or in front of the eye draws at this much.
    static constexpr float kMaxDepthScale = 10.0f;

    // True when no active ancestor carries an enabled canvas.
    bool isRootCanvas() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class UiSystem;
    float currentScale_ = 1.0f;
    glm::vec2 size_{1920.0f, 1080.0f};
    glm::vec4 pixelRect_{0.0f, 0.0f, 1920.0f, 1080.0f};
};

} // namespace kt
