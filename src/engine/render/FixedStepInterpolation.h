// Smooth drawing of an object that moves in fixed steps (the rider, moved by its physics at 50 Hz
// while frames come at another rate).
//
// Put it on the root of what moves. At the end of every fixed step the renderer records the object's
// world pose; when it draws, it shows the object (and every mesh renderer and camera under it) at
// the pose between the last two recorded ones, by the fraction of a step that has passed since the
// last (alpha = accumulator / fixedDeltaTime): position linear, rotation spherical. Children keep
// their own local poses (bones animated per frame move as they do). Only the drawing moves: the
// simulation's transforms are never changed, so a run is the same with or without this component.
//
// A move larger than `teleportDistance` in one step, a pose changed outside the fixed steps, and
// `ResetInterpolation` (after a respawn) all show the object where it stands, with no sweep.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/RenderRegistry.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace kt {

class FixedStepInterpolation : public Component {
public:
    float teleportDistance = 5.0f; // metres in one fixed step (0.1..100)

    void OnEnable() override;
    void OnDisable() override;
    // Draws at the current pose until the next two steps have been recorded.
    void ResetInterpolation();

    // The renderer's side: record the pose at the end of a fixed step, and the world-space change that
    // carries the object from where it stands to where it is drawn (identity when not interpolating).
    void RecordStep();
    glm::mat4 DrawDelta(float alpha);

    RenderSequence renderSequence;

private:
    bool hasPose_ = false;
    glm::vec3 previousPosition_{0.0f}, currentPosition_{0.0f};
    glm::quat previousRotation_{1.0f, 0.0f, 0.0f, 0.0f}, currentRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace kt
