// Flight: takeoff, the spin, the board's alignment in the air, the coping that guides a flight, the
// flight physics, the unskatable-ground crash, and the landing rules.
#include "game/skater/GrindSpline.h"
#include "game/skater/PlayerMainController.h"

#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/services/Log.h"
#include "engine/spline/Spline.h"

#include <cmath>
#include <limits>

namespace kt {

namespace {
constexpr glm::quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};

// The projection of v onto t, or zero when t has (almost) no length.
glm::vec3 ProjectOntoTangent(const glm::vec3& v, const glm::vec3& t) {
    const float tt = glm::dot(t, t);
    if (tt < std::numeric_limits<float>::denorm_min()) return glm::vec3(0.0f);
    return t * (glm::dot(v, t) / tt);
}
} // namespace

void PlayerMainController::Takeoff() {
    OnTakeOff.Invoke();
    takeOffHeight = highestPointThisAir = transform().position().y;
    initialRotationImpulse = currentRotationPreload * preloadRotationFactor + 1.0f;
    CheckForCopingInRange();
    Vibrate(0.25f, 0.1f);
}

void PlayerMainController::HandleAirborneRotationInput() {
    Log::Info("---- Rotation");
    if (frozen) return;
    const float rate = inAirTrick ? grabbedRotationSpeed : airborneRotationSpeed;
    currentRotationSpeed = initialRotationImpulse * rate * SteerAxis() * dt();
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
        const glm::vec3 along = ProjectOntoTangent(velocity, coping->GetTangent(currentCopingPos01));
        velocity.x = along.x;
        velocity.z = along.z;
    }
    t.SetPosition(t.position() + velocity * dt());
    if (coping) {
        currentCopingPos01 = coping->GetNearestParameter(t.position());
        if (currentCopingPos01 != 0.0f && currentCopingPos01 != 1.0f) {
            closestPosOnCoping = coping->GetPosition(currentCopingPos01);
            closestPosOnCoping.y = t.position().y;
            t.SetPosition(MoveTowards(t.position(), closestPosOnCoping, 5.0f * dt()));
            copingToSurfaceDir = coping->GetUp(currentCopingPos01);
            // The pair is orthonormalised in place: a gravity direction of another length from data
            // leaves this step as a unit vector.
            OrthoNormalize(GRAVITY_DIR, copingToSurfaceDir);
            t.SetRotation(RotateTowards(
                t.rotation(),
                LookRotation(ProjectOnPlane(t.forward(), copingToSurfaceDir), copingToSurfaceDir),
                360.0f * dt()));
        }
    }
    velocity *= Clamp01(1.0f - airDrag * dt());
    const float k = Clamp01(airXZDamper * dt());
    velocity.x *= 1.0f - k;
    velocity.z *= 1.0f - k;
    if (t.position().y > highestPointThisAir) highestPointThisAir = t.position().y;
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
