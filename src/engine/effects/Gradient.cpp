#include "engine/effects/Gradient.h"

#include "engine/scene/Reflect.h"

namespace kt {

Color Gradient::Evaluate(float t) const {
    if (keys.empty()) return Color::White;
    // The nearest key at or before t and the nearest key after it (later list entries win ties).
    const GradientKey* before = nullptr;
    const GradientKey* after = nullptr;
    for (const GradientKey& key : keys) {
        if (key.time <= t) {
            if (!before || key.time >= before->time) before = &key;
        } else if (!after || key.time < after->time) {
            after = &key;
        }
    }
    if (!before) return after->color;
    if (!after) return before->color;
    const float span = after->time - before->time; // > 0: after lies strictly beyond t >= before
    return Color::Lerp(before->color, after->color, (t - before->time) / span);
}

KT_RECORD(GradientKey) {
    t.Field("time", &GradientKey::time);
    t.Field("color", &GradientKey::color);
}

KT_RECORD(Gradient) { t.Field("keys", &Gradient::keys); }

} // namespace kt
