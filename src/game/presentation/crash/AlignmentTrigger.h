// A volume that turns on the rider's airborne nose alignment (`autoAlign`), once per rider: the first
// rider to enter it gets the flag and the volume switches its own object off.
//
// It follows the riders through `OnNewController` (subscribed once, the first time it is enabled; the
// listener stays while the object is off) and switches itself back on for each new rider.
#pragma once

#include "engine/core/Component.h"

namespace kt {

class PlayerMainController;

class AlignmentTrigger : public Component {
public:
    // Switches this volume's object on again, for the next rider.
    void Reactivate(PlayerMainController* controller);

    void OnEnable() override;
    void OnTriggerEnter(Collider& other) override;

private:
    bool subscribed_ = false;
};

} // namespace kt
