#include "game/presentation/crash/ResetRotation.h"

#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"
#include "game/presentation/crash/TriggerRider.h"

namespace kt {

// Enabled again after each deactivation: subscribing every time would call Reactivate once more per
// new rider for each time the volume had been switched off.
void ResetRotation::OnEnable() {
    if (subscribed_) return;
    PlayerMainController::OnNewController().AddListener(this, &ResetRotation::Reactivate);
    subscribed_ = true;
}

void ResetRotation::OnTriggerEnter(Collider& other) {
    if (PlayerMainController* rider = RiderOf(other)) rider->AutoRotate = true;
}

void ResetRotation::Reactivate(PlayerMainController*) { gameObject().SetActive(true); }

KT_COMPONENT(ResetRotation) {}

} // namespace kt
