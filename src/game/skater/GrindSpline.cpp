/*
 * Falls back to the spline on the grind object itself when none was set, and registers the kind
 * and the spline as data fields.
 */
#include "game/skater/GrindSpline.h"

#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"

namespace kt {

void GrindSpline::Start() {
    if (!spline) spline = Ref<kt::Spline>(gameObject().GetComponent<kt::Spline>());
}

KT_ENUM(GrindSpline::SplineType, {"Coping", 0}, {"Rail", 1})

KT_COMPONENT(GrindSpline) {
    t.Field("splineType", &GrindSpline::splineType);
    t.Field("spline", &GrindSpline::spline);
}

} // namespace kt
