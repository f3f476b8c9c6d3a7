/*
 * Settles a heading from the latest rider's velocity or facing, derives a place behind and above
 * the rider, then eases the camera there and turns its view. heading_ carries the last usable
 * direction from one frame to the next.
 */
#include "app/game/RiderFollowCamera.h"

#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/scene/Reflect.h"
#include "engine/time/Time.h"
#include "game/skater/PlayerMainController.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace kt {

namespace {
// Below this horizontal speed (m/s) the rider's facing, not its travel, says where "behind" is.
constexpr float kMovingSpeed = 1.0f;
} // namespace

void RiderFollowCamera::LateUpdate() {
    const PlayerMainController* rider = PlayerMainController::LatestInstance.Get();
    if (!rider) return;
    const Transform& target = rider->transform();
    const glm::vec3 riderAt = target.position();

    glm::vec3 travel = rider->Velocity();
    travel.y = 0.0f;
    glm::vec3 facing = target.forward();
    facing.y = 0.0f;
    const glm::vec3 wanted = glm::length(travel) > kMovingSpeed ? travel : facing;
    // When the vector is too short the previous heading stays, since normalizing a zero vector
    // would give NaN.
    if (glm::length(wanted) > 1e-4f) heading_ = glm::normalize(wanted);

    const float dt = static_cast<float>(Time::deltaTime());
    // At sharpness 3 and 1/60 s, t is 1 - e^-0.05, about 0.049. The clamp turns a negative
    // sharpness into t = 0, which leaves the position alone.
    const float t = 1.0f - std::exp(-std::max(sharpness, 0.0f) * dt);
    const glm::vec3 place = riderAt - heading_ * distance + glm::vec3(0.0f, height, 0.0f);
    const glm::vec3 at = Lerp(transform().position(), place, t);
    // Aimed from the eased position, not from the final place, so the view stays on the rider
    // while the camera catches up.
    const glm::vec3 look = riderAt + glm::vec3(0.0f, lookHeight, 0.0f) - at;
    transform().SetPositionAndRotation(at, glm::length(look) > 1e-4f ? LookRotation(look)
                                                                     : transform().rotation());
}

KT_COMPONENT(RiderFollowCamera) {
    t.Field("distance", &RiderFollowCamera::distance);
    t.Field("height", &RiderFollowCamera::height);
    t.Field("lookHeight", &RiderFollowCamera::lookHeight);
    t.Field("sharpness", &RiderFollowCamera::sharpness);
}

} // namespace kt
