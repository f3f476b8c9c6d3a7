// Marks a rail or coping the rider can grind: its kind and the spline the rider follows.
//
// The object also carries colliders on the grind-spline layer, so that the rider's sphere search finds
// it. Both kinds can be ground; only copings guide flights.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/spline/Spline.h"

namespace kt {

class GrindSpline : public Component {
public:
    enum class SplineType : int32_t { Coping = 0, Rail = 1 };

    SplineType splineType = SplineType::Coping;
    Ref<kt::Spline> spline; // when not set, the spline on the same object is taken before the first frame

    const kt::Spline* Spline() const { return spline.Get(); }

    void Start() override;
};

} // namespace kt
