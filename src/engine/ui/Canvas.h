// A canvas: the root of an interface drawn over the whole screen (a screen-space overlay).
//
// Everything below the canvas's object in the Transform hierarchy that has a RectTransform is laid
// out in canvas units and drawn by the UiSystem after every camera. The canvas's own rectangle is the
// whole drawable; its size in canvas units is the drawable's pixels divided by the scale factor:
//
//   ScaleWithScreenSize  scale = 2 ^ lerp(log2(W / refW), log2(H / refH), matchWidthOrHeight)
//                        (0 follows the width, 1 the height, 0.5 a logarithmic blend of both)
//   ConstantPixelSize    scale = scaleFactor
//
// At 1920x1080 with the default reference a canvas unit is a pixel; at 1280x720 it is 2/3 of one. The
// system keeps a top-level canvas's Transform at the drawable's centre with the scale factor as its
// scale, so world positions under it are screen pixels (bottom-left origin, y up) and a component that
// moves a world position (a follower) moves on screen.
//
// Canvases draw in increasing sortingOrder (later on top), equal orders in the order they were
// enabled. A canvas below another canvas is part of that one: laid out as an element, drawn in its
// hierarchy order, its own scaling and sorting unused.
#pragma once

#include "engine/core/Component.h"
#include "engine/scene/DataEvent.h"

#include <glm/vec2.hpp>

namespace kt {

class Selectable;

// The scale factor of a canvas scaled with the screen (see above); 1 for a degenerate size.
float CanvasScaleFor(glm::vec2 screenPixels, glm::vec2 referenceResolution, float matchWidthOrHeight);

class Canvas final : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    glm::vec2 referenceResolution{1920.0f, 1080.0f}; // pixels
    float matchWidthOrHeight = 0.5f;                 // 0 width .. 1 height
    float scaleFactor = 1.0f;                        // ConstantPixelSize: pixels per canvas unit
    int sortingOrder = 0;
    // Selected when navigation starts with nothing selected (the topmost canvas that has one wins).
    Ref<Selectable> firstSelected;
    // Raised by UiSystem::Cancel(), on every active canvas, top canvas first.
    DataEvent onCancel;

    // Pixels per canvas unit and the size in canvas units, as of the last layout.
    float currentScaleFactor() const { return currentScale_; }
    glm::vec2 size() const { return size_; }
    // The pixels per canvas unit for a drawable of this size.
    float ScaleFactorFor(glm::vec2 screenPixels) const;
    // True when no active ancestor carries an enabled canvas.
    bool isRootCanvas() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class UiSystem;
    float currentScale_ = 1.0f;
    glm::vec2 size_{1920.0f, 1080.0f};
};

} // namespace kt
