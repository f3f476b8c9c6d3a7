/*
 * Forwards the enable switch to the world, and delayed calls and routines to the scheduler, both
 * looked up through the current engine context on each call. Starting work passes the component
 * itself, while cancelling and querying go by its id.
 */
#include "engine/core/Component.h"

#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

namespace kt {

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }

void Component::SetEnabled(bool enabled) {
    // Repeating the current value stops here, so Wake and Sleep run only on a real change.
    if (enabled_ == enabled) return;
    // Stored before the world is told, so code run by Wake or Sleep already reads the new value.
    enabled_ = enabled;
    World& world = EngineContext::Current().world();
    if (enabled)
        world.Wake(*this);
    else
        world.Sleep(*this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy(); }

std::string_view Component::typeName() const {
    // Unregistered types all share this fallback, so the name cannot tell them apart.
    return typeInfo_ ? std::string_view(typeInfo_->name) : "Component";
}

void Component::Invoke(std::string_view operation, double delaySeconds) {
    EngineContext::Current().scheduler().Invoke(*this, operation, delaySeconds);
}

void Component::CancelInvoke() { EngineContext::Current().scheduler().CancelInvokes(id()); }

void Component::CancelInvoke(std::string_view operation) {
    EngineContext::Current().scheduler().CancelInvokes(id(), operation);
}

bool Component::IsInvoking(std::string_view operation) const {
    return EngineContext::Current().scheduler().IsInvoking(id(), operation);
}

bool Component::IsInvoking() const { return EngineContext::Current().scheduler().IsInvoking(id()); }

RoutineHandle Component::StartRoutine(Routine routine) {
    return EngineContext::Current().scheduler().StartRoutine(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle routine) {
    EngineContext::Current().scheduler().StopRoutine(id(), routine);
}

void Component::StopAllRoutines() { EngineContext::Current().scheduler().StopRoutines(id()); }

} // namespace kt
