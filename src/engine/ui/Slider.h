// A slider: a value between minValue and maxValue, shown by a fill and a handle, set by dragging.
//
// The fill rectangle's anchors are set to cover the value's part of its parent (so give it a
// sizeDelta of 0 to fill exactly), and the handle's anchors to the value's point. A pointer going
// down on the slider moves the value to the pointer's place along the handle's parent rectangle (the
// fill's parent without a handle, the slider's own rectangle without either) and drags it from there;
// going down on the handle itself keeps the offset to the handle's centre, so the handle does not
// jump. While selected, navigation along the slider's axis steps the value by a tenth of the range
// (1 with whole numbers) instead of moving the selection.
//
// `onValueChanged` is raised whenever the value changes: calls set in data to an operation that
// takes a float receive the new value (their data argument is replaced), others get their own
// argument; `valueChanged` gives code the value.
#pragma once

#include "engine/core/Event.h"
#include "engine/scene/DataEvent.h"
#include "engine/ui/Selectable.h"

namespace kt {

class Slider final : public Selectable {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float value = 0.0f;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    Direction direction = Direction::LeftToRight;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    DataEvent onValueChanged;
    Event<float> valueChanged;

    // The value after clamping and rounding; raises the events when it changed.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    // 0..1 along the range.
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    bool OnMove(int dx, int dy) override;
    // A value set directly (`slider.value = 3`) is clamped and shown, without the events.
    void Refresh() override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;

    void Awake() override;
    void OnValidate() override;

private:
    float Constrain(float v) const;
    void Set(float v, bool notify);
    void UpdateVisuals();
    // The rectangle the value runs along, and where a screen point falls on it (0..1).
    RectTransform* track() const;
    std::optional<float> NormalizedAt(glm::vec2 screenPixels) const;
    bool horizontal() const {
        return direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    }
    bool reversed() const {
        return direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    }

    float dragOffset_ = 0.0f; // along the axis, 0..1 units of the track
};

} // namespace kt
