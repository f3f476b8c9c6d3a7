// Flight: takeoff, the spin, the board's alignment in the air, the coping that guides a flight, the
// flight physics, the unskatable-ground crash, and the landing rules.
#include "game/skater/GrindSpline.h"
#include "game/skater/PlayerMainController.h"

#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/services/Log.h"
#include "engine/spline/Spline.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kt {

namespace {
// No rotation, w first. It serves as the empty spin, as the reference for detecting one, and as
// the upright pose that AutoRotate forces.
constexpr glm::quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};

// The projection of v onto t, or zero when t has (almost) no length.
glm::vec3 ProjectOntoTangent(const glm::vec3& v, const glm::vec3& t) {
    const float tt = glm::dot(t, t);
    // Only a squared length of zero falls below denorm_min, so this guards the division. Otherwise
    // the length of t cancels out: v = (3, 4, 0) on t = (2, 0, 0) gives 6 / 4 = 1.5, hence (3, 0,
    // 0).
    if (tt < std::numeric_limits<float>::denorm_min()) return glm::vec3(0.0f);
    return t * (glm::dot(v, t) / tt);
}
} // namespace

void PlayerMainController::Takeoff() {
    OnTakeOff.Invoke();
    takeOffHeight = highestPointThisAir = transform().position().y;
    initialRotationImpulse = currentRotationPreload * preloadRotationFactor + 1.0f;
    CheckForCopingInRange();
    copingReached.Reset();
    surfaceContact = false;
    Vibrate(0.25f, 0.1f);
}

void PlayerMainController::HandleAirborneRotationInput() {
    Log::Info("---- Rotation");
    if (frozen) return;
    const float rate = inAirTrick ? grabbedRotationSpeed : airborneRotationSpeed;
    currentRotationSpeed = initialRotationImpulse * rate * SteerAxis() * dt();
    // Input only gathers here; ApplyAirborneRotation turns the board by it and clears it. The
    // running total in degrees is signed, so spinning back cancels earlier turn.
    rotationInput = rotationInput * Euler(0.0f, currentRotationSpeed, 0.0f);
    rotationThisAir += currentRotationSpeed;
}

void PlayerMainController::CheckForUnskatableGround() {
    const Transform& t = transform();
    const glm::quat rotation = t.rotation();
    const auto inside = Physics::OverlapBox(t.position() + rotation * crashCheckBoxOffset,
                                            crashCheckBoxExtents * 0.5f, rotation, unskatableLayer);
    if (!inside.empty()) SetState(PlayerState::Crashed, "Hit unskatable ground.");
}

void PlayerMainController::ScanForLanding() {
    // Clearing both results first keeps a disabled or missed scan from leaving an old landing for
    // ApplyAirborneRotation to lean towards.
    landingSpotted = false;
    expectedGroundNormal = glm::vec3(0.0f);
    if (!doExpectedLandingAlignment) return;
    landingSpotted = Physics::Raycast(transform().position(), glm::vec3(0.0f, -1.0f, 0.0f), landingScanInfo,
                                      expectedLandingCheckDistance, landingCheckLayers);
    if (landingSpotted) expectedGroundNormal = landingScanInfo.normal;
}

void PlayerMainController::AirborneGrounding() {
    if (currentAxleGroundingState != AxleGroundingState::None) SetState(PlayerState::Grounded, "");
}

void PlayerMainController::ApplyAirborneRotation() {
    Transform& t = transform();
    Log::Developer(LogLevel::Error, "--- ApplyAirborneRotation");
    nextRotation = t.rotation() * rotationInput;
    t.SetRotation(nextRotation);

    const bool noSpin = QuatDot(rotationInput, kIdentity) > 1.0f - 1e-6f;
    if (autoAlign && noSpin && !inAirTrick && !HARDCORE && !AutoRotate) {
        Log::Info("----- 0000000");
        const glm::vec3 down(0.0f, -1.0f, 0.0f);
        const glm::vec3 d = Angle(down, t.forward()) > 90.0f ? -down : down;
        t.SetRotation(RotateTowards(t.rotation(), LookRotation(d, t.up()), 180.0f * dt()));
    }
    if (landingSpotted) {
        Log::Info("----- 111111");
        glm::vec3 f = t.forward();
        OrthoNormalize(expectedGroundNormal, f);
        t.SetRotation(RotateTowards(t.rotation(), LookRotation(f, expectedGroundNormal), 30.0f * dt()));
    }
    rotationInput = kIdentity;
    if (!rotationInit) {
        Log::Info("----- 22222222");
        t.SetRotation(initRotation);
        rotationInit = true;
    }
    if (AutoRotate) {
        Log::Info("----- AutoRotate");
        t.SetRotation(kIdentity);
    }
}

void PlayerMainController::ApplyAirborneVelocity() {
    Transform& t = transform();
    const Spline* coping = nullptr;
    if (GrindSpline* g = currentCoping.Get()) coping = g->Spline();

    if (coping) {
        currentCopingPos01 = coping->GetNearestParameter(t.position());
        if (!KeepCoping(*coping, currentCopingPos01)) coping = nullptr;
    }
    if (coping) {
        const glm::vec3 along = ProjectOntoTangent(velocity, coping->GetTangent(currentCopingPos01));
        velocity.x = along.x;
        velocity.z = along.z;
    }
    // Swept in the tick of a touchdown or a crash too: those ticks still move by the flight's velocity.
    t.SetPosition(t.position() + SweepFlight(velocity * dt()));
    if (coping) {
        currentCopingPos01 = coping->GetNearestParameter(t.position());
        if (!KeepCoping(*coping, currentCopingPos01)) coping = nullptr;
    }
    if (coping) {
        closestPosOnCoping = coping->GetPosition(currentCopingPos01);
        closestPosOnCoping.y = t.position().y;
        t.SetPosition(MoveTowards(t.position(), closestPosOnCoping, 5.0f * dt()));
        copingToSurfaceDir = coping->GetUp(currentCopingPos01);
        // The pair is orthonormalised in place: a gravity direction of another length from data leaves
        // this step as a unit vector, and a zero one stays zero (no gravity has no direction to lend
        // the coping's side, which is then only normalised).
        if (Normalize(GRAVITY_DIR) == glm::vec3(0.0f)) {
            GRAVITY_DIR = glm::vec3(0.0f);
            copingToSurfaceDir = Normalize(copingToSurfaceDir);
        } else {
            OrthoNormalize(GRAVITY_DIR, copingToSurfaceDir);
        }
        t.SetRotation(RotateTowards(
            t.rotation(), LookRotation(ProjectOnPlane(t.forward(), copingToSurfaceDir), copingToSurfaceDir),
            360.0f * dt()));
    }
    velocity *= Clamp01(1.0f - airDrag * dt());
    const float k = Clamp01(airXZDamper * dt());
    velocity.x *= 1.0f - k;
    velocity.z *= 1.0f - k;
    if (t.position().y > highestPointThisAir) highestPointThisAir = t.position().y;
}

// The coping hold lets go (a mend of the flight rules): beyond either end of the coping (the nearest
// parameter exactly 0 or 1), or once a rider who had reached the coping's line has drifted further than
// `copingLockInRange` from it across the level, `currentCoping` is cleared. Without this a flight that
// drifts past a coping's end kept its horizontal velocity tied to the coping and the board's up turned
// level, with nothing to turn it back. Height above the coping does not count: a high air stays guided.
bool PlayerMainController::KeepCoping(const Spline& coping, float pos01) {
    bool keep = pos01 != 0.0f && pos01 != 1.0f;
    if (keep) {
        glm::vec3 across = coping.GetPosition(pos01) - transform().position();
        across.y = 0.0f;
        const bool inRange = glm::length(across) <= copingLockInRange;
        if (inRange)
            copingReached = currentCoping;
        else if (copingReached.Get() == currentCoping.Get())
            keep = false;
    }
    if (!keep) {
        currentCoping.Reset();
        copingReached.Reset();
    }
    return keep;
}

// Flight contact, a mend of the flight rules. The axle probes look only along the board's down, so on
// their own they let a board turned sideways or nose-down fly through a ramp or the ground. Two steps
// close that. The flight's move is swept along the board and stops short of the first skate surface in
// its way (SweepFlight, in the flight step). On the next tick the probes look first: where they meet
// the surface the landing rules decide, unchanged. A tick on which they find nothing while the board
// has met a skate surface (its last move was stopped, or its deck overlaps one) ends the flight in a
// crash with the landing angle's reason (CheckForSurfaceContact, after the touchdown step): the board
// met it turned away from it, with its side, nose, tail or top, or balanced across an edge or a narrow
// top that neither axle stands on. (A board stopped flat on a surface always has its probes on it.)
glm::vec3 PlayerMainController::SweepFlight(glm::vec3 motion) {
    surfaceContact = false;
    const float length = glm::length(motion);
    if (!(length > 0.0f) || !std::isfinite(length)) return motion;
    const glm::vec3 direction = motion / length;
    const Transform& t = transform();
    const glm::vec3 lift = t.up() * kDeckLift;
    // A surface just past the end of the move counts too, so that the move stops short of it.
    float reach = length + kContactSkin;
    RaycastHit hit;
    auto sweep = [&](glm::vec3 from) {
        if (!Physics::Raycast(from + lift, direction, hit, reach, skateLayer)) return;
        reach = hit.distance;
        surfaceContactInfo = hit;
        surfaceContact = true;
    };
    if (const Transform* rear = rearAxle.Get()) sweep(rear->position());
    sweep(t.position());
    if (const Transform* front = frontAxle.Get()) sweep(front->position());
    if (!surfaceContact) return motion;
    return direction * std::min(length, std::max(reach - kContactSkin, 0.0f));
}

bool PlayerMainController::BoardTouchesSkateSurface() const {
    const Transform& t = transform();
    const Transform* rear = rearAxle.Get();
    const Transform* front = frontAxle.Get();
    const glm::vec3 r = rear ? rear->position() : t.position();
    const glm::vec3 f = front ? front->position() : t.position();
    const glm::vec3 centre = (r + f) * 0.5f + t.up() * (kDeckLift + kDeckThickness * 0.5f);
    const glm::vec3 half(kDeckHalfWidth, kDeckThickness * 0.5f, glm::length(f - r) * 0.5f + kDeckOverhang);
    Collider* touching[1];
    return Physics::OverlapBoxNonAlloc(centre, half, touching, t.rotation(), skateLayer) > 0;
}

void PlayerMainController::CheckForSurfaceContact() {
    if (state != PlayerState::Airborne || currentAxleGroundingState != AxleGroundingState::None) return;
    if (!surfaceContact && !BoardTouchesSkateSurface()) return;
    surfaceContact = false;
    Log::Info("---- Surface Contact");
    SetState(PlayerState::Crashed, "Landing Angle to steep.");
}

bool PlayerMainController::LandAir() {
    if (HARDCORE && wasInTrickWhileLanding) {
        SetState(PlayerState::Crashed, "Grabbed while landing.");
        return false;
    }
    const glm::vec3 a = ProjectOnPlane(Normalize(velocity), currentGroundNormal);
    const glm::vec3 b = ProjectOnPlane(Normalize(relativeForward), currentGroundNormal);
    const float angle = Angle(a, b);
    const float limit = HARDCORE ? 30.0f : maxLandingAngleDifference;
    if (angle > limit) {
        SetState(PlayerState::Crashed, "Landing Angle to steep.");
        return false;
    }
    Vibrate(0.25f, 0.1f);
    Log::Developer(LogLevel::Error, "--- Landed After Rotation");
    const int r = RoundToInt(rotationThisAir / 180.0f);
    OnLand.Invoke(std::abs(r * 180), AirPeak());
    rotationThisAir = 0.0f;
    return true;
}

} // namespace kt
