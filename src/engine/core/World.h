// The live objects of the engine, and the passes that call their components.
//
// The world owns every object (the active scene's and those kept across loads) in creation order, and
// keeps, per per-step hook, the list of components whose type declares it, also in creation order:
// that order is the order of every pass, so runs are reproducible. Components added during a pass are
// first called by the next pass. Destruction is deferred: `MarkForDestroy` records the target, and
// `DestroyMarked` (the end of the frame) runs OnDisable and OnDestroy and deletes it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

#include <memory>
#include <vector>

namespace kt {

class World {
public:
    World() = default;
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    GameObject* CreateObject(std::string name);

    // While suspended (a loader filling in fields), new components get no Awake or OnEnable; `Awaken`
    // then runs them for a batch of objects, in order.
    void SuspendAwake() { ++awakeSuspended_; }
    void ResumeAwake() { --awakeSuspended_; }
    void Awaken(const std::vector<GameObject*>& objects);

    // The passes of a frame.
    void RunStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();

    void MarkForDestroy(Object& target);
    void DestroyMarked();
    // Destroys at once, hooks included: scene unloads and teardown.
    void DestroyNow(const std::vector<GameObject*>& objects);
    void DestroyAll();

    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    std::vector<GameObject*> RootObjects() const;
    // A root object by name, or a path from it ("Rider/Board/FrontAxle").
    GameObject* Find(std::string_view path) const;

    // The first enabled component of type T on an active object, in creation order.
    template <class T> T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& object : objects_) {
            if (object->doomed_ || (!includeInactive && !object->activeInHierarchy())) continue;
            for (const auto& c : object->components_)
                if (auto* t = dynamic_cast<T*>(c.get());
                    t && !c->doomed_ && (includeInactive || c->enabled()))
                    return t;
        }
        return nullptr;
    }
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> found;
        for (const auto& object : objects_) {
            if (object->doomed_ || (!includeInactive && !object->activeInHierarchy())) continue;
            for (const auto& c : object->components_)
                if (auto* t = dynamic_cast<T*>(c.get());
                    t && !c->doomed_ && (includeInactive || c->enabled()))
                    found.push_back(t);
        }
        return found;
    }

private:
    friend class GameObject;
    friend class Component;

    void Attach(GameObject& object, std::unique_ptr<Component> component, const TypeInfo* type,
                uint8_t hooks);
    // Brings a component to the state its flags and its object's activity call for.
    void Wake(Component& c);
    void Sleep(Component& c);
    void SetActive(GameObject& object, bool active);
    void RefreshActivity(GameObject& object);
    void CollectSubtree(GameObject& object, std::vector<GameObject*>& out) const;
    void Teardown(std::vector<GameObject*> objects, std::vector<Component*> components);
    template <class Hook> void RunPass(std::vector<Component*>& list, Hook hook);

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> fixedUpdaters_;
    std::vector<Component*> updaters_;
    std::vector<Component*> lateUpdaters_;
    std::vector<Component*> pendingStart_;
    std::vector<ObjectId> marked_;
    int awakeSuspended_ = 0;
    bool tearingDown_ = false;
};

} // namespace kt
