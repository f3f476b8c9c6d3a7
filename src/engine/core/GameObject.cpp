/*
 * Connects scene objects to the current engine: creation, attachment, activity changes and
 * destruction are forwarded to its world or scheduler, so an engine must exist before they are
 * called. Searches need no engine; they walk the transform tree directly. The typed templates in
 * the header pass them a plain match function and cast the result, which keeps the recursion out
 * of the templates.
 */
#include "engine/core/GameObject.h"

#include "engine/core/EngineContext.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/services/Log.h"

namespace kt {

GameObject* GameObject::Create(std::string name) {
    return EngineContext::Current().world().CreateObject(std::move(name));
}

GameObject::~GameObject() = default;

void GameObject::Attach(std::unique_ptr<Component> component, const TypeInfo* type, uint8_t hooks) {
    EngineContext::Current().world().Attach(*this, std::move(component), type, hooks);
}

Component* GameObject::AddComponent(std::string_view typeName) {
    const TypeInfo* type = TypeRegistry::Global().Find(typeName);
    // A name that is registered but is not a component, or has no add function, also gives
    // nullptr.
    if (!type || !type->isComponent || !type->add) return nullptr;
    return type->add(*this);
}

void GameObject::SetActive(bool active) { EngineContext::Current().world().SetActive(*this, active); }

void GameObject::RefreshActiveInHierarchy() { EngineContext::Current().world().RefreshActivity(*this); }

GameObject* GameObject::FindChild(std::string_view path) const {
    Transform* found = transform_->Find(path);
    return found ? &found->gameObject() : nullptr;
}

Component* GameObject::FindInChildren(bool (*match)(Component*), bool includeInactive) const {
    // An inactive object ends the search of its whole subtree, since its descendants are inactive
    // too.
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    // Components being torn down are skipped, though their entries may still be in the list.
    for (const auto& c : components_)
        if (!c->doomed_ && match(c.get())) return c.get();
    for (Transform* child : transform_->children())
        if (Component* found = child->gameObject().FindInChildren(match, includeInactive)) return found;
    return nullptr;
}

void GameObject::CollectInChildren(bool (*match)(Component*), bool includeInactive,
                                   std::vector<Component*>& found) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_)
        if (!c->doomed_ && match(c.get())) found.push_back(c.get());
    // Children append to the same vector after this object's own matches, giving depth-first
    // order.
    for (Transform* child : transform_->children())
        child->gameObject().CollectInChildren(match, includeInactive, found);
}

Component* GameObject::FindInParents(bool (*match)(Component*)) const {
    // Starts at this object itself, so its own match wins over an ancestor's; activity is not
    // checked.
    for (const Transform* t = transform_; t; t = t->parent())
        for (const auto& c : t->gameObject().components_)
            if (!c->doomed_ && match(c.get())) return c.get();
    return nullptr;
}

void Destroy(GameObject* object, double delaySeconds) {
    if (!object) return;
    // The delayed path hands over the id, not the pointer, as the object may be gone before the
    // delay ends. A zero or negative delay marks it now.
    if (delaySeconds > 0.0)
        EngineContext::Current().scheduler().DestroyLater(object->id(), delaySeconds);
    else
        EngineContext::Current().world().MarkForDestroy(*object);
}

void Destroy(Component* component, double delaySeconds) {
    if (!component) return;
    if (delaySeconds > 0.0)
        EngineContext::Current().scheduler().DestroyLater(component->id(), delaySeconds);
    else
        EngineContext::Current().world().MarkForDestroy(*component);
}

void DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    if (object->transform().parent()) {
        Log::Warning("DontDestroyOnLoad applies to root objects; keeping the root of '", object->name(), "'");
    }
    // The flag goes on the root even when a child was passed, so the child's whole tree is kept,
    // siblings included.
    object->transform().root()->gameObject().persistent_ = true;
}

} // namespace kt
