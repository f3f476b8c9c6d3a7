/*
 * Answers size and hit questions for an interface element from what the last layout stored in it.
 * Point tests take the screen pixel back through the inverted matrix and compare it with the
 * rectangle in the element's own frame, so a turned element is hit by its real outline, not its
 * bounds.
 */
#include "engine/ui/RectTransform.h"

#include "engine/scene/Reflect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

#include <glm/mat4x4.hpp>

#include <cmath>

namespace kt {

void RectTransform::SetSize(glm::vec2 size) {
    // The layout rule solved for sizeDelta: with anchors 0.25 and 0.75 in a parent 400 wide the
    // span is 200, so a size of 260 stores 60.
    sizeDelta = size - (anchorMax - anchorMin) * parentSize_;
    // The rectangle follows at once, while the matrix and corners stay as they were until the next
    // layout.
    rect_.size = size;
    rect_.min = -pivot * size;
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    if (axis != 0 && axis != 1) return;
    glm::vec2 s = rect_.size;
    s[axis] = size;
    SetSize(s);
}

glm::vec2 RectTransform::screenCenter() const { return (screenCorners_[0] + screenCorners_[2]) * 0.5f; }

std::optional<glm::vec2> RectTransform::ScreenToLocal(glm::vec2 screenPixels) const {
    if (layoutPass_ == 0) return std::nullopt;
    // Only x and y of the frame reach the screen: invert that 2-D affine part.
    const glm::vec2 ax(localToScreen_[0][0], localToScreen_[0][1]);
    const glm::vec2 ay(localToScreen_[1][0], localToScreen_[1][1]);
    const glm::vec2 origin(localToScreen_[3][0], localToScreen_[3][1]);
    const float det = ax.x * ay.y - ay.x * ax.y;
    if (std::abs(det) < 1e-12f) return std::nullopt;
    const glm::vec2 d = glm::vec2(screenPixels.x, screenHeight_ - screenPixels.y) - origin;
    // Cramer's rule for d = x * ax + y * ay; the determinant test above keeps a collapsed element
    // from dividing by zero.
    return glm::vec2((d.x * ay.y - ay.x * d.y) / det, (ax.x * d.y - d.x * ax.y) / det);
}

bool RectTransform::ContainsScreenPoint(glm::vec2 screenPixels) const {
    const auto local = ScreenToLocal(screenPixels);
    return local && rect_.Contains(*local);
}

Canvas* RectTransform::canvas() const { return canvas_.Get(); }

bool RectTransform::isLaidOut() const {
    return layoutPass_ != 0 && layoutPass_ == EngineContext::Current().Service<UiSystem>().layoutPass();
}

void RectTransform::OnValidate() {
    // Data sets anchoredPosition: the next layout takes it over the Transform's local position.
    synced_ = false;
}

KT_COMPONENT(RectTransform) {
    t.Field("anchorMin", &RectTransform::anchorMin);
    t.Field("anchorMax", &RectTransform::anchorMax);
    t.Field("pivot", &RectTransform::pivot);
    t.Field("anchoredPosition", &RectTransform::anchoredPosition);
    t.Field("sizeDelta", &RectTransform::sizeDelta);
}

} // namespace kt
