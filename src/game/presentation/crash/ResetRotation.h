// A volume that straightens the rider in the air: a rider entering it gets `AutoRotate` set, so every
// airborne tick snaps it to the world-aligned rotation until an axle touches the ground again.
//
// It follows the riders through `OnNewController` (subscribed once, the first time it is enabled) and
// switches its own object back on for each new rider.
#pragma once

#include "engine/core/Component.h"

namespace kt {

class PlayerMainController;

class ResetRotation : public Component {
public:
    // Switches this volume's object on again.
    void Reactivate(PlayerMainController* controller);

    void OnEnable() override;
    void OnTriggerEnter(Collider& other) override;

private:
    bool subscribed_ = false;
};

} // namespace kt
