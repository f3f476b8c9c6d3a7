#include "game/presentation/crash/AlignmentTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"
#include "game/presentation/crash/TriggerRider.h"

namespace kt {

// The volume is enabled again for every rider: one subscription serves them all.
void AlignmentTrigger::OnEnable() {
    if (subscribed_) return;
    PlayerMainController::OnNewController().AddListener(this, &AlignmentTrigger::Reactivate);
    subscribed_ = true;
}

void AlignmentTrigger::OnTriggerEnter(Collider& other) {
    PlayerMainController* rider = RiderOf(other);
    if (!rider) return;
    rider->autoAlign = true;
    gameObject().SetActive(false);
}

void AlignmentTrigger::Reactivate(PlayerMainController*) { gameObject().SetActive(true); }

KT_COMPONENT(AlignmentTrigger) {}

} // namespace kt
