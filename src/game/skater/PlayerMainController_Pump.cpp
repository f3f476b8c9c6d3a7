// Speed from the rider's own legs: the drop-in boost, pumping through transitions, and the kickturn
// that pivots a slow rider on one axle (and crashes one that lingers).
#include "game/skater/PlayerMainController.h"

#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/services/Log.h"

namespace kt {

namespace {
// Scales without turning: length 10 under a cap of 8 is multiplied by 0.8.
void CapSpeed(glm::vec3& velocity, float cap) {
    const float speed = glm::length(velocity);
    if (speed > cap && speed > 0.0f) velocity *= cap / speed;
}
} // namespace

void PlayerMainController::PreDropLoop() {
    // The first call is swallowed, so a press already registered in that frame can't trigger the
    // drop.
    if (!firstFrameSkipped) {
        firstFrameSkipped = true;
        return;
    }
    if (input && input->GetButtonDown(actions_.dropIn)) {
        DropInBoost();
        // The drop starts with a pump under way; HandlePump releases it once the button isn't
        // held.
        PumpDown();
        Log::Info("---- Airborne State");
        SetState(PlayerState::Airborne, "");
    }
}

void PlayerMainController::DropInBoost() {
    // Pushes along world down, not along the surface, and the cap then limits the combined speed.
    velocity += glm::vec3(0.0f, -1.0f, 0.0f) * dropInPower;
    CapSpeed(velocity, pumpMaxSpeed);
}

// Comparing the button with inPump finds both edges. A button held through the lock starts a new
// pump as soon as the lock clears.
void PlayerMainController::HandlePump() {
    const bool held = IsHeld(actions_.pump);
    if (held && !inPump) PumpDown();
    if (inPump && !held) PumpUp();
}

void PlayerMainController::PumpDown() {
    if (pumpLock) return;
    OnPumpDown.Invoke();
    inPump = true;
    currentPumpLoad = 0.0f;
}

void PlayerMainController::PumpUp() {
    if (!inPump) return;
    const float speed = glm::length(velocity);
    if (speed > pumpMaxSpeed) return; // retried every tick until the speed is down to the cap
    // Releasing too early gives no gain, yet still ends the pump and starts the lock. Neither do
    // axles on equally sloped ground, where the normal difference is 0.
    const float e = currentPumpLoad < pumpPreloadTime ? 0.0f : perAxleGroundNormalDif01;
    const float span = pumpSpeedRange.y - pumpSpeedRange.x;
    const float t = span == 0.0f ? 0.0f : Clamp01((speed - pumpSpeedRange.x) / span);
    // Slower riders get the maximum multiplier. With a range of 2 to 10, speed 6 gives t = 0.5;
    // multipliers of 0.5 and 0.1 give 0.3, and with e = 0.5 the speed grows by 15 percent.
    const float gain = maxPumpSpeedMultiplier + (minPumpSpeedMultiplier - maxPumpSpeedMultiplier) * t;
    velocity *= 1.0f + e * gain;
    CapSpeed(velocity, pumpMaxSpeed);
    currentPumpLoad = 0.0f;
    inPump = false;
    pumpLock = true;
    pumpLockClock = pumpLockTime;
    OnPumpUp.Invoke(e);
}

void PlayerMainController::EvaluateTraction() {
    const glm::vec3 g = ProjectOnPlane(glm::vec3(0.0f, -1.0f, 0.0f), currentGroundNormal);
    if (glm::length(g) == 0.0f) return; // level ground: the kickturn neither starts nor ends
    // Measures how far the board lies off the downhill line, not how steep the slope is.
    projectedGravityToForwardAngle = Angle(Normalize(g), Normalize(relativeGravityDirection));
    projectedGravityToForwardAngle01 = std::min(projectedGravityToForwardAngle / 90.0f, 1.0f);
    // The speed needed grows with that angle: 60 degrees asks for 2, and 90 for 3.
    if (glm::length(velocity) >= projectedGravityToForwardAngle / 30.0f) {
        kickturnPossible = false;
        return;
    }
    kickturnTimer -= dt();
    if (!kickturnPossible) {
        // Starting a kickturn overwrites the decrement above, so the full grace time runs from
        // this tick.
        kickturnTimer = kickturnGraceTime;
        kickturnPossible = true;
        // The pivot is the trailing axle: the front one when rolling backwards.
        turningAxle = movingBackwards ? frontAxle : rearAxle;
    }
    if (kickturnTimer <= 0.0f) SetState(PlayerState::Crashed, "Too Slow, too steep, too long.");
}

} // namespace kt
