/*
 * Gathers the camera spots of the built parks and picks one by a linear search; the list is made
 * afresh on each call, so a caller with many points can keep one list and pass it to Nearest.
 */
#include "game/park/CameraSpots.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/runtime/Engine.h"
#include "game/park/Park.h"

#include <glm/geometric.hpp>

namespace kt {

namespace CameraSpots {

std::vector<ParkCameraSpot> OfCurrentScene() {
    std::vector<ParkCameraSpot> spots;
    for (const Park* park : Engine::Current().world().FindObjectsOfType<Park>()) {
        if (!park->isBuilt()) continue;
        const Transform& space = park->transform();
        for (const ParkCameraSpot& spot : park->geometry().cameraSpots)
            spots.push_back({space.TransformPoint(spot.position), space.TransformPoint(spot.lookAt)});
    }
    return spots;
}

std::optional<ParkCameraSpot> Nearest(const std::vector<ParkCameraSpot>& spots, glm::vec3 point) {
    std::optional<ParkCameraSpot> nearest;
    float best = 0.0f;
    for (const ParkCameraSpot& spot : spots) {
        const glm::vec3 d = spot.position - point;
        // Squared distances order the spots as true ones do, without a square root: an offset of
        // (3, 0, 4) gives 25 for a distance of 5.
        const float squared = glm::dot(d, d);
        if (!nearest || squared < best) {
            nearest = spot;
            best = squared;
        }
    }
    return nearest;
}

std::optional<ParkCameraSpot> NearestInCurrentScene(glm::vec3 point) {
    return Nearest(OfCurrentScene(), point);
}

} // namespace CameraSpots

} // namespace kt
