// Trigger pairs: found after each step with the same exact tests as the overlap queries, compared with
// the previous step's, and delivered (the rules are at the top of PhysicsWorld.h).
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"

#include <algorithm>

namespace kt {

namespace {

// The object of the body a collider moves with, when that is not the collider's own object.
Ref<GameObject> BodyObjectOf(const ColliderRecord& r) {
    if (!r.body) return {};
    GameObject& owner = r.body->rigidbody->gameObject();
    return &owner == &r.collider->gameObject() ? Ref<GameObject>() : Ref<GameObject>(&owner);
}

void Notify(GameObject* object, Collider& other, bool enter) {
    if (!object || !object->activeInHierarchy()) return;
    // A snapshot: a handler may add components to its own object.
    const std::vector<Component*> components = object->GetComponents<Component>();
    for (Component* c : components) {
        if (enter)
            c->OnTriggerEnter(other);
        else
            c->OnTriggerExit(other);
    }
}

void Deliver(const TriggerPair& pair, bool enter) {
    Collider* trigger = pair.trigger.Get();
    Collider* other = pair.other.Get();
    // A destroyed collider leaves nothing to name: its pairs end without a notice.
    if (!trigger || !other) return;
    Notify(&trigger->gameObject(), *other, enter);
    Notify(pair.triggerBody.Get(), *other, enter);
    Notify(&other->gameObject(), *trigger, enter);
    Notify(pair.otherBody.Get(), *trigger, enter);
}

} // namespace

void PhysicsWorld::Impl::UpdateTriggers() {
    touching.clear();
    for (const auto& record : colliders) {
        const ColliderRecord& t = *record;
        if (!t.builtTrigger || !t.leaf) continue;
        const int triggerLayer = t.collider->gameObject().layer();
        uint64_t trees = uint64_t{1} << (kLayerTrees - 1); // layers outside 0..31 meet every layer
        for (int layer = 0; layer < 32; ++layer)
            if (settings.TriggersMeet(triggerLayer, layer)) trees |= uint64_t{1} << layer;
        Gather(t.bounds, trees, candidates);
        for (const ColliderRecord* o : candidates) {
            if (o == &t || !o->body || o->body == t.body) continue;
            // Two triggers that both move with bodies meet from both sides: the earlier-made one
            // takes the trigger's place.
            if (o->builtTrigger && t.body && o->sequence < t.sequence) continue;
            if (!settings.TriggersMeet(triggerLayer, o->collider->gameObject().layer())) continue;
            if (!Touches(t, *o)) continue;
            TriggerPair pair;
            pair.first = t.sequence;
            pair.second = o->sequence;
            pair.trigger = t.collider;
            pair.other = o->collider;
            pair.triggerBody = BodyObjectOf(t);
            pair.otherBody = BodyObjectOf(*o);
            touching.push_back(pair);
        }
    }
    std::sort(touching.begin(), touching.end());

    // Both lists are sorted: one merge finds the pairs that ended and those that began.
    std::vector<TriggerPair> exits;
    std::vector<TriggerPair> enters;
    size_t i = 0;
    size_t j = 0;
    while (i < pairs.size() || j < touching.size()) {
        if (j == touching.size() || (i < pairs.size() && pairs[i] < touching[j]))
            exits.push_back(pairs[i++]);
        else if (i == pairs.size() || touching[j] < pairs[i])
            enters.push_back(touching[j++]);
        else
            ++i, ++j;
    }
    pairs.swap(touching);
    // Handlers may change the world (even query it, which uses the scratch lists): only the local
    // lists are walked from here on.
    for (const TriggerPair& p : exits)
        Deliver(p, false);
    for (const TriggerPair& p : enters)
        Deliver(p, true);
}

} // namespace kt
