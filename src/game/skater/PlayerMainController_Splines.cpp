// The search for grind splines near the rider: the per-tick list, the spline in reach of a grind, and
// the coping that guides a flight.
#include "game/skater/GrindSpline.h"
#include "game/skater/PlayerMainController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/spline/Spline.h"

#include <limits>

namespace kt {

// Rebuilds the list from scratch, and both searches below read only this list, so a spline whose
// collider lies outside `grindSplineBufferRange` at this call cannot be chosen by them. Colliders
// without a `GrindSpline` are passed over.
void PlayerMainController::BufferGrindSplines() {
    bufferedGrindSplines.clear();
    for (Collider* collider :
         Physics::OverlapSphere(transform().position(), grindSplineBufferRange, grindSplineLayer))
        if (GrindSpline* grind = collider->gameObject().GetComponent<GrindSpline>())
            bufferedGrindSplines.emplace_back(grind);
}

void PlayerMainController::CheckForGrindSplineInRange() {
    const glm::vec3 position = transform().position();
    currentGrindSpline.Reset();
    float best = std::numeric_limits<float>::infinity();
    for (const Ref<GrindSpline>& ref : bufferedGrindSplines) {
        const GrindSpline* grind = ref.Get();
        const Spline* spline = grind ? grind->Spline() : nullptr;
        if (!spline) continue;
        currentGrindSplinePos01 = spline->GetNearestParameter(position);
        const float d = glm::distance(position, spline->GetPosition(currentGrindSplinePos01));
        if (d < best) {
            // `best` shrinks even for a spline out of reach, which is harmless because a later one
            // must be nearer still. With a lock range of 1 and distances 3, 0.8 and 0.9, the first
            // only sets `best`, the second is chosen and the third fails the comparison.
            best = d;
            if (d <= grindLockInRange) currentGrindSpline = ref;
        }
    }
    if (const GrindSpline* chosen = currentGrindSpline.Get()) {
        // The loop leaves the parameter of the last spline it measured, not of the chosen one, so
        // it is computed again.
        currentGrindSplinePos01 = chosen->Spline()->GetNearestParameter(position);
        // A nearest point exactly at an end rejects the spline, without falling back to the second
        // nearest.
        if (currentGrindSplinePos01 == 0.0f || currentGrindSplinePos01 == 1.0f) currentGrindSpline.Reset();
    }
}

// Keeps its parameter local, so `currentGrindSplinePos01` is left alone, and accepts a nearest
// point at an end.
void PlayerMainController::CheckForCopingInRange() {
    const glm::vec3 position = transform().position();
    currentCoping.Reset();
    float best = std::numeric_limits<float>::infinity();
    for (const Ref<GrindSpline>& ref : bufferedGrindSplines) {
        const GrindSpline* grind = ref.Get();
        const Spline* spline = grind ? grind->Spline() : nullptr;
        if (!spline || grind->splineType != GrindSpline::SplineType::Coping) continue;
        const float d = glm::distance(position, spline->GetPosition(spline->GetNearestParameter(position)));
        if (d < best) {
            best = d;
            if (d <= copingLockInRange) currentCoping = ref;
        }
    }
}

} // namespace kt
