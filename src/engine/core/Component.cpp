#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"

namespace kt {

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    World& world = Engine::Current().world();
    if (enabled)
        world.Wake(*this);
    else
        world.Sleep(*this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy(); }

std::string_view Component::typeName() const {
    return typeInfo_ ? std::string_view(typeInfo_->name) : "Component";
}

void Component::Invoke(std::string_view operation, double delaySeconds) {
    Engine::Current().scheduler().Invoke(*this, operation, delaySeconds);
}

void Component::CancelInvoke() { Engine::Current().scheduler().CancelInvokes(id()); }

void Component::CancelInvoke(std::string_view operation) {
    Engine::Current().scheduler().CancelInvokes(id(), operation);
}

bool Component::IsInvoking(std::string_view operation) const {
    return Engine::Current().scheduler().IsInvoking(id(), operation);
}

bool Component::IsInvoking() const { return Engine::Current().scheduler().IsInvoking(id()); }

RoutineHandle Component::StartRoutine(Routine routine) {
    return Engine::Current().scheduler().StartRoutine(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle routine) {
    Engine::Current().scheduler().StopRoutine(id(), routine);
}

void Component::StopAllRoutines() { Engine::Current().scheduler().StopRoutines(id()); }

} // namespace kt
