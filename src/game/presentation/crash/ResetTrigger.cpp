/*
 * Asks the Reloader for a respawn when a rider's collider enters with negative z velocity.
 */
#include "game/presentation/crash/ResetTrigger.h"

#include "engine/scene/Reflect.h"
#include "engine/services/Log.h"
#include "game/presentation/crash/Reloader.h"
#include "game/presentation/crash/TriggerRider.h"

namespace kt {

void ResetTrigger::OnTriggerEnter(Collider& other) {
    const PlayerMainController* rider = RiderOf(other);
    // The negated comparison also turns away a NaN speed: -0.1 resets, 0 does not.
    if (!rider || !(rider->Velocity().z < 0.0f)) return;
    if (Reloader* r = reloader.Get())
        r->Reset();
    else
        Log::Warning("ResetTrigger on '", gameObject().name(), "': no reloader to reset the rider");
}

KT_COMPONENT(ResetTrigger) { t.Field("reloader", &ResetTrigger::reloader); }

} // namespace kt
