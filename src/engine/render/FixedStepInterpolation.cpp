/*
 * Keeps the last two fixed-step poses of an object and works out how far from its real place to
 * draw it. RecordStep() shifts the current pose into the previous one, and DrawDelta() blends the
 * two without writing to the transform. `hasPose_` guards both: while it is false nothing is
 * blended, and the next recorded step fills both poses alike.
 */
#include "engine/render/FixedStepInterpolation.h"

#include "engine/core/Transform.h"
#include "engine/scene/Reflect.h"

#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace kt {

namespace {
// A pose that differs from the last recorded one by more than this was set outside the fixed steps.
constexpr float kMovedOutsideStep = 1e-5f;

glm::mat4 Pose(const glm::vec3& position, const glm::quat& rotation) {
    return glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation);
}
} // namespace

void FixedStepInterpolation::OnEnable() {
    // Poses from before a disabled spell are stale and would cause a sweep from the old place.
    hasPose_ = false;
    RenderRegistry::Add(RenderRegistry::Current().interpolations, this);
}

void FixedStepInterpolation::OnDisable() {
    RenderRegistry::Remove(RenderRegistry::Current().interpolations, this);
}

void FixedStepInterpolation::ResetInterpolation() { hasPose_ = false; }

void FixedStepInterpolation::RecordStep() {
    const glm::vec3 position = transform().position();
    const glm::quat rotation = transform().rotation();
    // With teleportDistance 5, a 6 m step makes both poses equal, so blending shows no sweep.
    if (!hasPose_ || glm::distance(position, currentPosition_) > teleportDistance) {
        previousPosition_ = position;
        previousRotation_ = rotation;
    } else {
        previousPosition_ = currentPosition_;
        previousRotation_ = currentRotation_;
    }
    currentPosition_ = position;
    currentRotation_ = rotation;
    hasPose_ = true;
}

glm::mat4 FixedStepInterpolation::DrawDelta(float alpha) {
    if (!hasPose_) return glm::mat4(1.0f);
    const glm::vec3 position = transform().position();
    const glm::quat rotation = transform().rotation();
    // The dot product's absolute value is used because q and -q are the same rotation.
    if (glm::distance(position, currentPosition_) > kMovedOutsideStep ||
        1.0f - std::abs(glm::dot(rotation, currentRotation_)) > kMovedOutsideStep) {
        // Moved by something other than a fixed step: show it there, and sweep from there next step.
        previousPosition_ = currentPosition_ = position;
        previousRotation_ = currentRotation_ = rotation;
        return glm::mat4(1.0f);
    }
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    const glm::vec3 drawnPosition = glm::mix(previousPosition_, currentPosition_, alpha);
    const glm::quat drawnRotation = glm::slerp(previousRotation_, currentRotation_, alpha);
    // Undoes the current pose, then applies the drawn one. Going from x = 0 to x = 1 without
    // turning, alpha 0.25 gives a shift of -0.75.
    return Pose(drawnPosition, drawnRotation) * glm::inverse(Pose(currentPosition_, currentRotation_));
}

KT_COMPONENT(FixedStepInterpolation) {
    t.Field("teleportDistance", &FixedStepInterpolation::teleportDistance);
    t.Operation("ResetInterpolation", &FixedStepInterpolation::ResetInterpolation);
}

} // namespace kt
