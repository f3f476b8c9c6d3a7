#include "engine/core/World.h"

#include "engine/core/EngineContext.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Transform.h"
#include "engine/services/Log.h"

#include <algorithm>
#include <unordered_set>

namespace kt {

// Teardown reaches the scheduler through Engine::Current(), so the engine must still be available
// here if objects remain.
World::~World() { DestroyAll(); }

GameObject* World::CreateObject(std::string name) {
    auto object = std::unique_ptr<GameObject>(new GameObject());
    GameObject* raw = object.get();
    raw->name_ = std::move(name);
    objects_.push_back(std::move(object));
    raw->transform_ = raw->AddComponent<Transform>();
    return raw;
}

void World::Attach(GameObject& object, std::unique_ptr<Component> component, const TypeInfo* type,
                   uint8_t hooks) {
    Component* c = component.get();
    c->gameObject_ = &object;
    c->typeInfo_ = type;
    c->hooks_ = hooks;
    object.components_.push_back(std::move(component));
    if (hooks & hooks::Fixed) fixedUpdaters_.push_back(c);
    if (hooks & hooks::Update) updaters_.push_back(c);
    if (hooks & hooks::Late) lateUpdaters_.push_back(c);
    if (awakeSuspended_ == 0) Wake(*c);
}

// Can be called repeatedly: Awake runs once in a component's life, even if it is disabled,
// provided its object is active. OnEnable runs on each change to live.
void World::Wake(Component& c) {
    if (c.doomed_ || awakeSuspended_ > 0 || !c.gameObject().activeInHierarchy()) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        c.Awake();
    }
    // Awake may have disabled the component or deactivated its object.
    if (c.enabled_ && !c.live_ && !c.doomed_ && c.gameObject().activeInHierarchy()) {
        c.live_ = true;
        // A component disabled and enabled again before its Start is listed twice; the `started_`
        // check in RunStarts skips the second entry.
        if (!c.started_) pendingStart_.push_back(&c);
        c.OnEnable();
    }
}

void World::Sleep(Component& c) {
    if (!c.live_) return;
    c.live_ = false;
    c.OnDisable();
}

void World::Awaken(const std::vector<GameObject*>& objects) {
    for (GameObject* object : objects) {
        // Index loop: a hook may add components to the object it runs on.
        for (size_t i = 0; i < object->components_.size(); ++i)
            Wake(*object->components_[i]);
    }
}

void World::SetActive(GameObject& object, bool active) {
    if (object.activeSelf_ == active) return;
    object.activeSelf_ = active;
    RefreshActivity(object);
}

void World::RefreshActivity(GameObject& root) {
    std::vector<GameObject*> subtree;
    CollectSubtree(root, subtree);
    // Settle every flag first, so that hooks see the final state of the whole subtree.
    std::vector<std::pair<GameObject*, bool>> changed;
    for (GameObject* object : subtree) {
        const Transform* parent = object->transform().parent();
        const bool active = object->activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
        if (active != object->activeInHierarchy_) {
            object->activeInHierarchy_ = active;
            changed.emplace_back(object, active);
        }
    }
    Scheduler& scheduler = EngineContext::Current().scheduler();
    for (auto& [object, active] : changed) {
        for (size_t i = 0; i < object->components_.size(); ++i) {
            Component& c = *object->components_[i];
            if (active) {
                Wake(c);
            } else {
                Sleep(c);
                scheduler.StopRoutines(c.id());
            }
        }
    }
}

void World::CollectSubtree(GameObject& object, std::vector<GameObject*>& out) const {
    out.push_back(&object);
    for (Transform* child : object.transform().children())
        CollectSubtree(child->gameObject(), out);
}

void World::RunStarts() {
    // Components queued by a Start hook lie beyond `count` and wait for the next call.
    const size_t count = pendingStart_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = pendingStart_[i];
        if (c->doomed_ || c->started_ || !c->live_) continue;
        c->started_ = true;
        c->Start();
    }
    // Keeps what is still owed a Start. If two of three entries started, the third was disabled
    // and a hook queued a fourth, the third and fourth remain.
    std::vector<Component*> rest;
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        if (!c->doomed_ && !c->started_) rest.push_back(c);
    }
    pendingStart_ = std::move(rest);
}

// The list may grow during the loop but must not shrink, because `count` is fixed up front.
// Teardown shrinks it, so it has to run outside a pass.
template <class Hook> void World::RunPass(std::vector<Component*>& list, Hook hook) {
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = list[i];
        if (c->live_ && c->started_ && !c->doomed_) hook(*c);
    }
}

void World::RunFixedUpdate() {
    RunPass(fixedUpdaters_, [](Component& c) { c.FixedUpdate(); });
}
void World::RunUpdate() {
    RunPass(updaters_, [](Component& c) { c.Update(); });
}
void World::RunLateUpdate() {
    RunPass(lateUpdaters_, [](Component& c) { c.LateUpdate(); });
}

void World::MarkForDestroy(Object& target) {
    if (auto* object = dynamic_cast<GameObject*>(&target)) {
        if (object->destroyRequested_) return;
        object->destroyRequested_ = true;
    }
    marked_.push_back(target.id());
}

void World::DestroyMarked() {
    // Hooks that run here may destroy more; keep going until nothing is left.
    while (!marked_.empty()) {
        std::vector<ObjectId> batch = std::move(marked_);
        marked_.clear();
        std::vector<GameObject*> objects;
        std::vector<Component*> components;
        for (ObjectId id : batch) {
            Object* target = ObjectRegistry::Resolve(id);
            if (auto* object = dynamic_cast<GameObject*>(target))
                objects.push_back(object);
            else if (auto* component = dynamic_cast<Component*>(target))
                components.push_back(component);
        }
        Teardown(std::move(objects), std::move(components));
    }
}

void World::DestroyNow(const std::vector<GameObject*>& objects) { Teardown(objects, {}); }

void World::DestroyAll() {
    tearingDown_ = true;
    // OnDestroy hooks may create objects; give them a few rounds, then delete the rest without hooks.
    for (int round = 0; round < 8 && !objects_.empty(); ++round) {
        Teardown(RootObjects(), {});
        DestroyMarked();
    }
    // Objects left after the last round skipped Teardown, so the lists below may still point to
    // them and must be emptied too.
    objects_.clear();
    fixedUpdaters_.clear();
    updaters_.clear();
    lateUpdaters_.clear();
    pendingStart_.clear();
    marked_.clear();
}

void World::Teardown(std::vector<GameObject*> roots, std::vector<Component*> components) {
    // Hierarchy order, each object once (a batch may name a child and its parent).
    std::vector<GameObject*> objects;
    std::unordered_set<GameObject*> seen;
    for (GameObject* root : roots) {
        if (root->doomed_) continue;
        std::vector<GameObject*> subtree;
        CollectSubtree(*root, subtree);
        for (GameObject* o : subtree)
            if (!o->doomed_ && seen.insert(o).second) objects.push_back(o);
    }

    std::vector<Component*> doomed;
    for (GameObject* object : objects)
        for (const auto& c : object->components_)
            doomed.push_back(c.get());
    for (Component* c : components) {
        if (c->doomed_) continue;
        if (dynamic_cast<Transform*>(c)) {
            Log::Error("a transform cannot be destroyed alone; destroy its object instead");
            continue;
        }
        if (std::find(doomed.begin(), doomed.end(), c) == doomed.end()) doomed.push_back(c);
    }
    if (doomed.empty()) return;

    for (Component* c : doomed)
        Sleep(*c);
    for (Component* c : doomed)
        if (c->awoken_) c->OnDestroy();

    Scheduler& scheduler = EngineContext::Current().scheduler();
    for (Component* c : doomed) {
        c->doomed_ = true;
        scheduler.StopRoutines(c->id());
        scheduler.CancelInvokes(c->id());
    }
    for (GameObject* object : objects)
        object->doomed_ = true;

    auto gone = [](Component* c) { return c->doomed_; };
    std::erase_if(fixedUpdaters_, gone);
    std::erase_if(updaters_, gone);
    std::erase_if(lateUpdaters_, gone);
    std::erase_if(pendingStart_, gone);

    for (GameObject* object : objects) {
        Transform* parent = object->transform().parent();
        if (parent && !parent->gameObject().doomed_) object->transform().Detach();
    }
    // Single components on surviving objects.
    for (Component* c : components) {
        if (!c->doomed_) continue;
        GameObject& owner = c->gameObject();
        if (owner.doomed_) continue;
        std::erase_if(owner.components_, [&](const auto& p) { return p.get() == c; });
    }
    std::erase_if(objects_, [](const auto& o) { return o->doomed_; });
}

std::vector<GameObject*> World::RootObjects() const {
    std::vector<GameObject*> roots;
    for (const auto& object : objects_)
        if (!object->transform().parent() && !object->doomed_) roots.push_back(object.get());
    return roots;
}

GameObject* World::Find(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (GameObject* root : RootObjects()) {
        if (root->name() != rootName) continue;
        if (slash == std::string_view::npos) return root;
        // "Rider/Board/FrontAxle" looks for "Board/FrontAxle" under root "Rider". When that fails,
        // later roots of the same name are tried.
        if (GameObject* found = root->FindChild(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

} // namespace kt
