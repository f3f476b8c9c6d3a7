// A coping transfer volume (between two bowl sections, say): a rider inside it, not falling, with
// "Transfer" held, has its guiding coping switched to `splineToTransferTo`.
//
// A transfer puts this volume and its partner `triggerToCD` on cooldown together; each leaves it once
// its own timer, advanced by the frame time in its Update, reaches `transferCooldown`, and acts in
// that same frame. Two volumes that name each other therefore block each other. The rider inside is
// the last one whose collider entered, and none once a rider's collider leaves.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace kt {

class GrindSpline;
class Player;
class PlayerMainController;

class TransferTrigger : public Component {
public:
    Ref<GrindSpline> splineToTransferTo;         // the coping the rider is switched to
    Ref<TransferTrigger> triggerToCD;            // the partner that goes on cooldown with this one
    float transferCooldown = 1.0f;               // s, 0..a few
    Player* input = nullptr;                     // the input player "Default", taken before the first frame
    Ref<PlayerMainController> currentController; // the rider inside the volume
    bool onCD = false;
    float cdTimer = 0.0f; // s since the cooldown started

    // Puts this volume on cooldown.
    void SetCooldown();

    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
};

} // namespace kt
