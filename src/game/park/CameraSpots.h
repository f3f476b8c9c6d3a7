// The tripod spots of the current scene's park, in world space, and the nearest of them to a point.
//
// Every Park of the current world that has been built gives its geometry's spots (ParkGeometry.h:
// the park file's own, or those the generator placed round its pieces), turned into world space by
// the park object's transform, in the order of the parks' objects and then of the spots. Plain
// positions: a fixed camera stands at `position` and looks at `lookAt` (or at whatever it follows).
#pragma once

#include "game/park/ParkGeometry.h"

#include <glm/vec3.hpp>

#include <optional>
#include <vector>

namespace kt {

namespace CameraSpots {

// Empty without a built park.
std::vector<ParkCameraSpot> OfCurrentScene();
// The spot of `spots` whose position is nearest to `point` (the first of equals); none for no spots.
std::optional<ParkCameraSpot> Nearest(const std::vector<ParkCameraSpot>& spots, glm::vec3 point);
// Nearest(OfCurrentScene(), point).
std::optional<ParkCameraSpot> NearestInCurrentScene(glm::vec3 point);

} // namespace CameraSpots

} // namespace kt
