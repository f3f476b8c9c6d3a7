/*
 * Passes enable, disable and validate events on to the physics world, with a null world_ meaning
 * not in one.
 */
#include "engine/physics/Collider.h"

#include "engine/core/EngineContext.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Reflect.h"

namespace kt {

namespace {
// Process-wide, so that creation order holds across every engine; it only ever orders colliders.
uint64_t g_nextCreationIndex = 1;
} // namespace

Collider::Collider() : creationIndex_(g_nextCreationIndex++) {}

Collider::~Collider() {
    // The derived part is already destroyed, so RemoveCollider must not call shape() from here.
    if (world_) world_->RemoveCollider(*this);
}

// Joining looks up the current engine; leaving uses world_, whichever engine is current by then.
void Collider::OnEnable() { EngineContext::Current().Service<PhysicsWorld>().AddCollider(*this); }

void Collider::OnDisable() {
    if (world_) world_->RemoveCollider(*this);
}

void Collider::OnValidate() {
    if (world_) world_->RefreshCollider(*this);
}

Rigidbody* Collider::attachedRigidbody() const { return world_ ? world_->AttachedBody(*this) : nullptr; }

// The fallback is a point at the origin, which Overlaps can still match.
Bounds Collider::bounds() const { return world_ ? world_->BoundsOf(*this) : Bounds{}; }

KT_COMPONENT(Collider) { t.Field("isTrigger", &Collider::isTrigger); }

} // namespace kt
