// Ground contact and grounded riding: the axle probes, placement on the hits, steering, the board's
// orientation from the averaged ground normal, the direction of travel, gravity, movement and drag, and
// the crash box.
#include "game/skater/PlayerMainController.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/services/Log.h"

#include <algorithm>

namespace kt {

namespace {
// The probe of one axle, written straight into the rider's record of it (an empty hit on a miss).
void Probe(const Transform* axle, glm::vec3 up, float grace, float distance, LayerMask mask,
           RaycastHit& hit) {
    if (!axle || !Physics::Raycast(axle->position() + up * grace, -up, hit, distance + grace, mask))
        hit = RaycastHit{};
}

// Which of `axis` and -`axis` makes the smaller angle with `v`: true for -`axis`. The same answer as
// comparing Angle(v, -axis) < Angle(v, axis), without the two arc cosines; only where the cosine is so
// small that the two angles may round to the same float are they compared as written.
bool CloserToNegative(glm::vec3 v, glm::vec3 axis) {
    const float product = glm::dot(v, v) * glm::dot(axis, axis);
    if (product < 1e-15f) return false; // Angle reads 0 for both
    const float cosine = glm::dot(v, axis) / std::sqrt(product);
    if (std::abs(cosine) < 1e-6f) return Angle(v, -axis) < Angle(v, axis);
    return cosine < 0.0f;
}
} // namespace

void PlayerMainController::GroundCheck() {
    const glm::vec3 up = transform().up();
    Probe(rearAxle.Get(), up, groundCheckGrace, groundCheckDistance, skateLayer, rearGDInfo);
    Probe(frontAxle.Get(), up, groundCheckGrace, groundCheckDistance, skateLayer, frontGDInfo);
    if (state == PlayerState::Airborne) {
        DiscardProbeFromBehind(rearAxle.Get(), rearGDInfo);
        DiscardProbeFromBehind(frontAxle.Get(), frontGDInfo);
    }
    if (state == PlayerState::Grounded) {
        DiscardSurfaceLeft(rearGDInfo);
        DiscardSurfaceLeft(frontGDInfo);
    }

    currentGroundNormal = rearGDInfo.normal + frontGDInfo.normal;
    const bool rearHit = rearGDInfo.collider != nullptr;
    const bool frontHit = frontGDInfo.collider != nullptr;
    perAxleGroundNormalDif = rearHit && frontHit ? Angle(rearGDInfo.normal, frontGDInfo.normal) : 0.0f;
    perAxleGroundNormalDif01 = maxPumpAxleAngleDifference == 0.0f
                                   ? 0.0f
                                   : Clamp01(perAxleGroundNormalDif / maxPumpAxleAngleDifference);

    if (rearHit && frontHit)
        currentAxleGroundingState = AxleGroundingState::Both;
    else if (frontHit)
        currentAxleGroundingState = AxleGroundingState::Front;
    else if (rearHit)
        currentAxleGroundingState = AxleGroundingState::Rear;
    else
        currentAxleGroundingState = AxleGroundingState::None;
    if (currentAxleGroundingState != AxleGroundingState::None) AutoRotate = false;
}

// In the air a probe that starts behind a skate surface does not meet it (a mend of the probe rule):
// a board turned over above the ground has its probes' starts `groundCheckGrace` below it, and once
// those pass through the ground the rays, cast upwards, would meet its underside and land the board
// wheels up, on the far side of the surface. A probe starts behind a surface when the way from the
// deck's underside (which the flight's sweep keeps clear of surfaces) to the probe's start crosses one;
// it then counts as a miss, and the flight's contact check ends the flight instead.
void PlayerMainController::DiscardProbeFromBehind(const Transform* axle, RaycastHit& hit) const {
    if (!axle || !hit.collider) return;
    const glm::vec3 up = transform().up();
    const float way = groundCheckGrace - kDeckLift;
    if (way <= 0.0f) return;
    RaycastHit crossing;
    if (Physics::Raycast(axle->position() + up * kDeckLift, up, crossing, way, skateLayer))
        hit = RaycastHit{};
}

// Ground a rising rider leaves is no ground (a mend of the probe rule). On a steep transition the board's
// down points nearly level, so near the lip a probe reaches past the coping and meets the deck beyond
// it, which falls away from the board's way by about the lip's angle. Counted, it held the rider on the
// ground over the lip: the placement halfway to that hit and the deck's normal in the board's average
// turned the board and its velocity onto the deck within a few ticks, where a rider climbing at that
// speed leaves the lip into the air. While the velocity rises, a hit on a surface that it leaves at
// more than `kLeavingAngle` counts as a miss, and with both probes off the ground the rider takes off
// along the transition. A rider rolling level or downwards over an edge (the drop-in over the coping)
// still follows the surface beyond it, and the probes of a board lying on its surface follow a crest of
// about 30 degrees (0.25 m below an axle 0.4 m from the centre) anyway.
void PlayerMainController::DiscardSurfaceLeft(RaycastHit& hit) const {
    if (!hit.collider) return;
    const glm::vec3 way = Normalize(velocity);
    if (!(glm::dot(way, -Normalize(GRAVITY_DIR)) > kRisingCosine)) return;
    if (glm::dot(way, Normalize(hit.normal)) > std::sin(kLeavingAngle * kDeg2Rad)) hit = RaycastHit{};
}

void PlayerMainController::GroundedGrounding() {
    const Transform* rear = rearAxle.Get();
    const Transform* front = frontAxle.Get();
    switch (currentAxleGroundingState) {
    case AxleGroundingState::Both:
        transform().SetPosition((rearGDInfo.point + frontGDInfo.point) * 0.5f);
        break;
    case AxleGroundingState::Rear:
        if (front) transform().SetPosition((rearGDInfo.point + front->position()) * 0.5f);
        break;
    case AxleGroundingState::Front:
        if (rear) transform().SetPosition((rear->position() + frontGDInfo.point) * 0.5f);
        break;
    case AxleGroundingState::None:
        Log::Info("---- Airborne State");
        SetState(PlayerState::Airborne, "");
        break;
    }
}

void PlayerMainController::ResetOrientationNormalBuffer() {
    orientationNormalBuffer.clear();
    orientationNormalBuffer.push_back(currentGroundNormal);
}

void PlayerMainController::HandleGroundedRotationInput() {
    if (frozen) return;
    const float steer = SteerAxis();
    float rate = groundRotationSpeed;
    if (kickturnPossible) {
        const float k = Clamp01(kickturnSpeedDecay.Evaluate(projectedGravityToForwardAngle01));
        rate = groundRotationSpeed + (maxKickturnRotationSpeed - groundRotationSpeed) * k;
    }
    currentRotationSpeed = rate * steer * dt();
    rotationInput = rotationInput * Euler(0.0f, currentRotationSpeed, 0.0f);
    if (std::abs(steer) >= 0.5f) {
        // A zero preload time fills the preload at once (the limit of the division), never a NaN.
        const float step = preloadTime > 0.0f ? std::abs(steer) * dt() / preloadTime : 1.0f;
        currentRotationPreload = Clamp(currentRotationPreload + step, -1.0f, 1.0f);
    } else {
        currentRotationPreload = 0.0f;
    }
}

void PlayerMainController::ApplyGroundedRotation() {
    Transform& t = transform();
    nextRotation = t.rotation() * rotationInput;
    rotationInput = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);

    orientationNormalBuffer.push_back(currentGroundNormal);
    // A buffer size below 1 still keeps the newest normal.
    const size_t capacity = static_cast<size_t>(std::max(orientationNormalBufferSize, 1));
    while (orientationNormalBuffer.size() > capacity)
        orientationNormalBuffer.erase(orientationNormalBuffer.begin());
    glm::vec3 sum(0.0f);
    for (const glm::vec3& n : orientationNormalBuffer)
        sum += n;
    orientationNormal = sum / static_cast<float>(orientationNormalBuffer.size());

    const glm::vec3 f = ProjectOnPlane(nextRotation * kForward, orientationNormal);
    nextRotation = LookRotation(f, orientationNormal);

    Transform* pivot = kickturnPossible ? turningAxle.Get() : nullptr;
    if (pivot) kickturnPositionBuffer = pivot->position();
    t.SetRotation(nextRotation);
    if (pivot) t.SetPosition(t.position() + kickturnPositionBuffer - pivot->position());
    if (!rotationInit) {
        t.SetRotation(initRotation);
        rotationInit = true;
    }
}

void PlayerMainController::DetermineMovementDirection() {
    const glm::vec3 forward = transform().forward();
    relativeForward = forward;
    const glm::vec3 v = Normalize(velocity);
    movingBackwards = CloserToNegative(v, forward);
    if (movingBackwards) relativeForward = -forward;
    relativeGravityDirection = CloserToNegative(GRAVITY_DIR, forward) ? -forward : forward;
    gravityAngle = Angle(GRAVITY_DIR, relativeGravityDirection);
    gravityAngle01 = Clamp01((gravityAngle - 90.0f) / -90.0f);
}

void PlayerMainController::RedirectVelocity() { velocity = relativeForward * glm::length(velocity); }

void PlayerMainController::ApplyGravity() {
    switch (state) {
    case PlayerState::Grounded:
        currentGravity = relativeGravityDirection * HeightRelativeGravity() * gravityAngle01;
        break;
    case PlayerState::Airborne: currentGravity = GRAVITY_DIR * 5.5f; break;
    default: break;
    }
    velocity += currentGravity * dt();
}

void PlayerMainController::ApplyGroundedVelocity() {
    Transform& t = transform();
    const glm::vec3 motion = velocity * dt();
    const glm::vec3 moved = SweepGroundedMove(motion);
    t.SetPosition(t.position() + moved);
    if (wallContact) {
        // A rider sliding off a wall rides the rest of the step along it (swept too, for a corner),
        // so a board kept against a wall runs on evenly instead of stalling on each touch.
        MeetWall();
        const float length = glm::length(motion);
        const float rest = length > 0.0f ? 1.0f - glm::length(moved) / length : 0.0f;
        if (state == PlayerState::Grounded && rest > 0.0f) {
            t.SetPosition(t.position() + SweepGroundedMove(velocity * (dt() * rest)));
            if (wallContact) MeetWall();
        }
    }
    velocity *= Clamp01(1.0f - groundDrag * dt());
}

// Walls hold a grounded rider, a mend of the grounded rules. The axle probes look only for skate ground
// below the board, so on their own they let a rider on the ground roll through a ramp's side wall (which
// rises from the ground the probes still find) into the ramp's body. Touching a wall stays allowed;
// passing into one is not. The move is swept along the board's way against the walls
// (`unskatableLayer`): rays lifted `kDeckLift` above the wheel line from the centre and from both axles
// on the side the move leans to, a deck's half width out, stopping `kContactSkin` short of the nearest
// wall. An axle whose way from the centre already crosses a wall (a board turned into it) casts no ray,
// so that the wall's far side does not hold it in there.
glm::vec3 PlayerMainController::SweepGroundedMove(glm::vec3 motion) {
    wallContact = false;
    const float length = glm::length(motion);
    if (!(length > 0.0f) || !std::isfinite(length)) return motion;
    const glm::vec3 direction = motion / length;
    const Transform& t = transform();
    const glm::vec3 lift = t.up() * kDeckLift;
    const glm::vec3 centre = t.position() + lift;
    // The side of the board that leads into the move, a deck's half width out from the axles.
    const glm::vec3 right = t.right();
    const glm::vec3 side = right * (glm::dot(direction, right) < 0.0f ? -kDeckHalfWidth : kDeckHalfWidth);
    float reach = length + kContactSkin;
    RaycastHit hit;
    auto sweep = [&](glm::vec3 from) {
        if (!Physics::Raycast(from, direction, hit, reach, unskatableLayer)) return;
        // A face lying along the board's plane (met at its edge) has no side to hold the rider off.
        if (Normalize(ProjectOnPlane(hit.normal, t.up())) == glm::vec3(0.0f)) return;
        reach = hit.distance;
        wallContactInfo = hit;
        wallContact = true;
    };
    sweep(centre);
    for (const Transform* axle : {rearAxle.Get(), frontAxle.Get()}) {
        if (!axle) continue;
        const glm::vec3 from = axle->position() + lift + side;
        const glm::vec3 out = from - centre;
        const float way = glm::length(out);
        RaycastHit between;
        if (way > 0.0f && Physics::Raycast(centre, out / way, between, way, unskatableLayer)) continue;
        sweep(from);
    }
    if (!wallContact) return motion;
    return direction * std::min(length, std::max(reach - kContactSkin, 0.0f));
}

// What a wall in the way does to a grounded rider. Met at a glancing angle (up to `kWallGlanceAngle`
// between the way and the wall), the rider slides along it: the velocity loses its part into the wall and
// the board turns along the wall, keeping its sense of travel (the redirect of the next tick would
// otherwise turn the velocity back into the wall). Met more squarely, the rider stops, or crashes with
// the reason of a flight into unskatable ground when the speed into the wall exceeds `kWallCrashSpeed`.
// The rider is left a deck's half width off the wall, so the board's side does not sink into it.
void PlayerMainController::MeetWall() {
    Transform& t = transform();
    const glm::vec3 up = t.up();
    glm::vec3 n = Normalize(ProjectOnPlane(wallContactInfo.normal, up));
    if (n == glm::vec3(0.0f)) return; // a wall lying along the board's plane is no wall in its way
    const float speed = glm::length(velocity);
    const float into = -glm::dot(velocity, n);
    if (!(speed > 0.0f) || into <= 0.0f) return;
    const float clearance = kDeckHalfWidth + kContactSkin;
    const float off = glm::dot(t.position() + up * kDeckLift - wallContactInfo.point, n);
    if (off < clearance) t.SetPosition(t.position() + n * (clearance - off));
    const glm::vec3 along = velocity + n * into;
    if (into > speed * std::sin(glm::radians(kWallGlanceAngle))) {
        // The crash keeps the speed along the wall for the fall; a stop keeps none.
        const bool crash = into > kWallCrashSpeed;
        velocity = crash ? along : glm::vec3(0.0f);
        if (crash) SetState(PlayerState::Crashed, "Hit unskatable ground.");
        return;
    }
    velocity = along;
    const glm::vec3 way = Normalize(along);
    if (way == glm::vec3(0.0f)) return;
    t.SetRotation(LookRotation(movingBackwards ? -way : way, up));
}

void PlayerMainController::CheckForInstantCrash() {
    const Transform& t = transform();
    const glm::quat rotation = t.rotation();
    instantCrashCheckBuffer = Physics::OverlapBox(t.position() + rotation * crashCheckBoxOffset,
                                                  crashCheckBoxExtents * 0.5f, rotation, crashLayer);
    if (instantCrashCheckBuffer.empty()) return;
    Collider* first = instantCrashCheckBuffer.front();
    SetState(PlayerState::Crashed, "Hit crash object.");
    if (AudioSource* sound = first->gameObject().GetComponent<AudioSource>()) sound->Play();
}

} // namespace kt
