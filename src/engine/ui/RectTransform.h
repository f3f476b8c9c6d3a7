// The rectangle of an interface element: where it sits in its parent's rectangle and how large it is.
//
// A RectTransform sits next to the object's Transform; the hierarchy is the Transform hierarchy, and
// the Transform's local scale and rotation (about z) scale and turn the element about its pivot. Units
// are canvas units (the reference resolution's pixels, see Canvas.h), x to the right and y upwards.
//
// Layout rule, per axis, inside the parent's rectangle P (the canvas for a top-level element):
//     anchor rectangle A = from P.min + anchorMin * P.size to P.min + anchorMax * P.size
//     size               = A.size + sizeDelta          (anchors together: size is sizeDelta)
//     pivot position     = A.min + pivot * A.size + anchoredPosition   (in the parent's frame)
// so anchoredPosition is the pivot's offset from the anchor point (its pivot-weighted point when the
// anchors are apart), and stretched anchors keep the element's edges at fixed distances from the
// parent's when the parent resizes.
//
// The Transform's local position (x, y) is kept equal to the pivot position in the parent's frame,
// whose origin is the parent's pivot: code and tweens may move either. At each layout, whichever of
// anchoredPosition and the Transform's local position changed since the last layout wins
// (anchoredPosition if both did); z is left alone (it draws the element in depth: Canvas.h). The
// first layout takes anchoredPosition, so in scene data place elements with anchoredPosition, not
// "position".
//
// The computed rectangle, the matrix to screen pixels and the corners are those of the last layout,
// which the UiSystem runs at the start of a frame that has queued pointer events and before drawing
// (or at once with UiSystem::LayoutNow()).
#pragma once

#include "engine/core/Component.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include <array>
#include <optional>

namespace kt {

class Canvas;

// An axis-aligned rectangle in some frame: its lower-left corner and its size.
struct UiRect {
    glm::vec2 min{0.0f};
    glm::vec2 size{0.0f};

    glm::vec2 max() const { return min + size; }
    glm::vec2 center() const { return min + size * 0.5f; }
    bool Contains(glm::vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
    friend bool operator==(const UiRect&, const UiRect&) = default;
};

class RectTransform final : public Component {
public:
    glm::vec2 anchorMin{0.5f, 0.5f};     // 0..1 of the parent's rectangle
    glm::vec2 anchorMax{0.5f, 0.5f};     // 0..1 of the parent's rectangle
    glm::vec2 pivot{0.5f, 0.5f};         // 0..1 of the own rectangle: the point it turns and scales about
    glm::vec2 anchoredPosition{0.0f};    // canvas units
    glm::vec2 sizeDelta{100.0f, 100.0f}; // canvas units

    // The own rectangle in the element's frame (origin at the pivot), canvas units.
    const UiRect& rect() const { return rect_; }
    glm::vec2 size() const { return rect_.size; }
    // Sets the size with the anchors as they are (sizeDelta = size - anchor span, using the parent's
    // size of the last layout).
    void SetSize(glm::vec2 size);
    void SetSizeWithCurrentAnchors(int axis, float size);

    // Corners as bottom-left, top-left, top-right, bottom-right of the element (in its own frame):
    // in screen pixels with the origin at the top-left corner of the drawable (y down) ...
    const std::array<glm::vec2, 4>& screenCorners() const { return screenCorners_; }
    // ... and in canvas units with the origin at the canvas's bottom-left corner (y up).
    const std::array<glm::vec2, 4>& canvasCorners() const { return canvasCorners_; }
    // The centre of the rectangle in screen pixels (top-left origin).
    glm::vec2 screenCenter() const;

    // From the element's frame (canvas units, origin at the pivot) to screen pixels with a bottom-left
    // origin, y up; the UiQuads flip y with the drawable's height.
    const glm::mat4& localToScreen() const { return localToScreen_; }
    // A point in screen pixels (top-left origin) in the element's frame; nullopt when the element is
    // collapsed (scale 0) or has not been laid out.
    std::optional<glm::vec2> ScreenToLocal(glm::vec2 screenPixels) const;
    bool ContainsScreenPoint(glm::vec2 screenPixels) const;

    // The canvas that laid the element out last, and whether that layout was the latest one (false
    // for an element that is inactive or not under an active canvas).
    Canvas* canvas() const;
    bool isLaidOut() const;

    void OnValidate() override;

private:
    friend class UiSystem;

    UiRect rect_;
    glm::vec2 parentSize_{0.0f};
    glm::mat4 localToScreen_{1.0f};
    std::array<glm::vec2, 4> screenCorners_{};
    std::array<glm::vec2, 4> canvasCorners_{};
    float screenHeight_ = 0.0f;
    Ref<Canvas> canvas_;
    uint64_t layoutPass_ = 0;
    // The values the last layout left behind, to see which side moved since.
    glm::vec2 syncedAnchored_{0.0f};
    glm::vec2 syncedLocal_{0.0f};
    bool synced_ = false;
};

} // namespace kt
