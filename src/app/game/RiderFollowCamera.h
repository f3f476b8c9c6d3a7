// A plain chase camera for the windowed game until the gameplay camera exists: it starts where the scene
// puts it (an overview of the park), glides in behind the latest rider and follows it.
//
// Each frame, after the updates (LateUpdate), it moves towards a point `distance` behind the rider along
// the rider's horizontal direction of travel (its facing while nearly still) and `height` above it, and
// looks at the point `lookHeight` above the rider. The approach is exponential: each second closes the
// fraction 1 - e^-sharpness of the gap, whatever the frame rate. It changes only its own transform, so a
// ride is the same with it or without it.
#pragma once

#include "engine/core/Component.h"

#include <glm/vec3.hpp>

namespace kt {

class RiderFollowCamera : public Component {
public:
    float distance = 7.0f;   // metres behind the rider (2..20)
    float height = 3.0f;     // metres above it (0..10)
    float lookHeight = 1.0f; // metres above the rider's feet that the camera aims at (0..2)
    float sharpness = 3.0f;  // per second (0.5..20): how fast the camera closes on its place

    void LateUpdate() override;

private:
    glm::vec3 heading_{0.0f, 0.0f, 1.0f};
};

} // namespace kt
