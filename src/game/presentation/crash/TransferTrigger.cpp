/*
 * Moves a rider from one coping to another while "Transfer" is held. The collider events only
 * record or clear who is inside; Update polls the button every frame, so a rider can enter first
 * and press later. Cooldown is tested before anything else, so its timer runs down even with
 * nobody inside.
 */
#include "game/presentation/crash/TransferTrigger.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/Reflect.h"
#include "game/presentation/crash/TriggerRider.h"
#include "game/skater/GrindSpline.h"

namespace kt {

void TransferTrigger::Start() { input = &Input::GetPlayer("Default"); }

void TransferTrigger::OnTriggerEnter(Collider& other) {
    if (PlayerMainController* rider = RiderOf(other)) currentController = Ref<PlayerMainController>(rider);
}

void TransferTrigger::OnTriggerExit(Collider& other) {
    if (RiderOf(other)) currentController.Reset();
}

void TransferTrigger::SetCooldown() {
    onCD = true;
    cdTimer = 0.0f;
}

void TransferTrigger::Update() {
    if (onCD) {
        cdTimer += static_cast<float>(Time::deltaTime());
        // With the default 1 s and frames of 0.25 s, three frames return here and the fourth, at
        // 1.0, goes on.
        if (cdTimer < transferCooldown) return;
        onCD = false;
    }
    const PlayerMainController* inside = currentController.Get();
    // The negated comparison lets level motion (0) through and also turns away a velocity that is
    // not a number.
    if (!inside || !(inside->Velocity().y >= 0.0f) || !input || !input->GetButton("Transfer")) return;
    // The coping goes to the latest rider, which is the one inside unless another has been announced
    // since; with no rider left there is nobody to switch.
    PlayerMainController* latest = PlayerMainController::LatestInstance.Get();
    if (!latest) return;
    latest->currentCoping = splineToTransferTo;
    SetCooldown();
    // SetCooldown does not pass the call on, so two volumes naming each other cannot recurse.
    if (TransferTrigger* partner = triggerToCD.Get()) partner->SetCooldown();
}

KT_COMPONENT(TransferTrigger) {
    t.Field("splineToTransferTo", &TransferTrigger::splineToTransferTo);
    t.Field("triggerToCD", &TransferTrigger::triggerToCD);
    t.Field("transferCooldown", &TransferTrigger::transferCooldown);
    t.Field("onCD", &TransferTrigger::onCD);
    t.Field("cdTimer", &TransferTrigger::cdTimer);
    t.Operation("SetCooldown", &TransferTrigger::SetCooldown);
}

} // namespace kt
