#include "game/presentation/crash/SafetyNet.h"

#include "engine/core/Find.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Reflect.h"
#include "engine/services/Log.h"
#include "game/presentation/crash/Reloader.h"
#include "game/skater/PlayerMainController.h"

namespace kt {

namespace {

// Whether a dynamic body on `t` or below it is lower than `y`; kinematic ones follow the rider.
bool BodyBelow(const Transform& t, float y) {
    for (const Rigidbody* body : t.gameObject().GetComponents<Rigidbody>())
        if (!body->isKinematic && t.position().y < y) return true;
    for (const Transform* child : t.children())
        if (BodyBelow(*child, y)) return true;
    return false;
}

} // namespace

bool SafetyNet::HasFallen(const PlayerMainController& rider) const {
    const float net = transform().position().y;
    // (Written so that a position that is not a number counts as fallen: it is lost all the same.)
    if (!(rider.transform().position().y >= net)) return true;
    return rider.State() == PlayerMainController::PlayerState::Crashed && BodyBelow(rider.transform(), net);
}

void SafetyNet::Start() {
    if (!reloader.Get())
        if (Reloader* scene = FindObjectOfType<Reloader>()) reloader = Ref<Reloader>(scene);
}

void SafetyNet::FixedUpdate() {
    PlayerMainController* rider = PlayerMainController::LatestInstance.Get();
    if (!rider || rider == respawned_.Get() || !HasFallen(*rider)) return;
    Reloader* r = reloader.Get();
    if (!r) {
        if (!warned_)
            Log::Warning("SafetyNet on '", gameObject().name(), "': no reloader to respawn the rider");
        warned_ = true;
        return;
    }
    Log::Developer(LogLevel::Info, "---- Safety net: the rider fell below y = ", transform().position().y);
    respawned_ = Ref<PlayerMainController>(rider);
    r->Reset();
}

KT_COMPONENT(SafetyNet) { t.Field("reloader", &SafetyNet::reloader); }

} // namespace kt
