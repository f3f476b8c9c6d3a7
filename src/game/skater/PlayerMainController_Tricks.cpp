// Trick input: four directions combined into one, held steadily to start, switch or end the air trick
// of the rider's trick set, or to choose the grind trick that decides how the board lies on a rail.
#include "game/skater/PlayerMainController.h"
#include "game/skater/TrickSet.h"

#include "engine/input/Input.h"

namespace kt {

using Dir = PlayerMainController::EightAxisDir;

void PlayerMainController::GetTrickInput() {
    trickUp = IsHeld(actions_.trickUp);
    trickDown = IsHeld(actions_.trickDown);
    trickLeft = IsHeld(actions_.trickLeft);
    trickRight = IsHeld(actions_.trickRight);
    lastTrickInput = currentTrickInput;
    currentTrickInput = static_cast<Dir>((trickUp ? 1 : 0) + (trickDown ? 2 : 0) + (trickLeft ? 4 : 0) +
                                         (trickRight ? 8 : 0));
    if (currentTrickInput == lastTrickInput)
        timeSinceTrickinputChange += dt();
    else
        timeSinceTrickinputChange = 0.0f;
}

// Every use of the current trick is guarded: with an end threshold above the change threshold a failed
// switch may leave `inAirTrick` set with no trick, and the next tick must not read through it.
void PlayerMainController::HandleAirTrick() {
    if (inAirTrick) {
        const bool differs = !currentAerialTrick || currentAerialTrick->inputCue != currentTrickInput;
        if (differs) {
            if (currentTrickInput != Dir::None)
                TrySwitchAirTrick();
            else
                EndAirTrick();
        }
    } else if (currentTrickInput != Dir::None) {
        TryStartAirTrick();
    }
}

void PlayerMainController::TryStartAirTrick() {
    if (!IsSteady(trickEnterThreshold)) return;
    const TrickSet* set = tricks.get();
    if (!set || !set->GetAerialTrick(currentTrickInput, currentAerialTrick)) {
        currentAerialTrick = nullptr;
        return;
    }
    OnAirTrick.Invoke();
    inAirTrick = true;
    lastArialTrick = currentAerialTrick;
}

void PlayerMainController::TrySwitchAirTrick() {
    if (!IsSteady(trickChangeThreshhold)) return;
    const TrickSet* set = tricks.get();
    if (!set || !set->GetAerialTrick(currentTrickInput, currentAerialTrick)) {
        currentAerialTrick = nullptr;
        EndAirTrick();
        return;
    }
    OnAirTrickSwitch.Invoke();
    lastArialTrick = currentAerialTrick;
}

void PlayerMainController::EndAirTrick() {
    if (!IsSteady(trickEndThreshhold)) return;
    OnAirTrickRelease.Invoke();
    inAirTrick = false;
    lastArialTrick = currentAerialTrick;
    currentAerialTrick = nullptr;
}

void PlayerMainController::HandleGrindTrick() {
    if (exitGrind) return;
    if (!inGrindTrick)
        TryStartGrindTrick();
    else if (!currentGrindTrick || currentTrickInput != currentGrindTrick->inputCue)
        TrySwitchGrindTrick();
}

void PlayerMainController::TryStartGrindTrick() {
    if (!IsSteady(trickEnterThreshold)) return;
    const TrickSet* set = tricks.get();
    if (!set || !set->GetGrindTrick(currentTrickInput, currentGrindTrick)) {
        currentGrindTrick = nullptr;
        return;
    }
    SetGrindAlignment();
    OnGrindTrick.Invoke();
    inGrindTrick = true;
}

void PlayerMainController::TrySwitchGrindTrick() {
    if (!IsSteady(trickChangeThreshhold)) return;
    const TrickSet* set = tricks.get();
    if (!set || !set->GetGrindTrick(currentTrickInput, currentGrindTrick)) {
        currentGrindTrick = nullptr;
        EndGrindTrick();
        return;
    }
    SetGrindAlignment();
    OnGrindTrickSwitch.Invoke();
}

void PlayerMainController::EndGrindTrick() {
    if (!IsSteady(trickEndThreshhold)) return;
    OnGrindTrickRelease.Invoke();
    inGrindTrick = false;
    currentGrindTrick = nullptr;
}

void PlayerMainController::SetGrindAlignment() {
    if (!currentGrindTrick) return;
    currentAlignment = currentGrindTrick->boardAlignment;
    if (currentAlignment == GrindAlignment::Ortho && SteerAxisRaw() != 0.0f)
        currentAlignment = GrindAlignment::OrthoReverse;
}

} // namespace kt
