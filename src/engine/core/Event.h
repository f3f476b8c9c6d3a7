// Multicast events.
//
// `Event<Args...>` calls its listeners in the order they were added. A listener may be bound to an
// owning object (normally the component that subscribed): once that owner is destroyed the listener is
// skipped silently and dropped from the list, so nobody has to unsubscribe, and a static event that
// outlives many scenes does not grow without bound. Invocation walks a snapshot of the listeners: one
// added during an invocation is first called by the next one, one removed during it is still called by
// this one. Arguments are values valid during dispatch; a listener copies what it keeps.
#pragma once

#include "engine/core/Object.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kt {

using ListenerId = uint64_t;

template <class... Args> class Event {
public:
    using Function = std::function<void(Args...)>;

    // An unowned listener: called until it is removed.
    ListenerId AddListener(Function fn) { return Add(ObjectId{}, false, std::move(fn)); }

    // A listener owned by `owner`: skipped and dropped once the owner is destroyed.
    ListenerId AddListener(const Object* owner, Function fn) {
        return Add(owner ? owner->id() : ObjectId{}, true, std::move(fn));
    }

    // A member function of the owner: `rider.OnLand.AddListener(this, &Camera::HandleLand)`.
    template <class T, class R, class... Params> ListenerId AddListener(T* owner, R (T::*method)(Params...)) {
        return AddListener(owner, [owner, method](Args... args) { (owner->*method)(args...); });
    }

    void RemoveListener(ListenerId listener) {
        std::erase_if(listeners_, [&](const auto& l) { return l->id == listener; });
    }
    void RemoveAllListeners() { listeners_.clear(); }

    // Live listeners only: those whose owner is gone do not count.
    size_t ListenerCount() const {
        return static_cast<size_t>(
            std::count_if(listeners_.begin(), listeners_.end(), [](const auto& l) { return l->IsLive(); }));
    }
    // Entries held, including those not yet dropped.
    size_t StoredCount() const { return listeners_.size(); }

    void Invoke(Args... args) {
        if (listeners_.empty()) return;
        const std::vector<std::shared_ptr<Listener>> snapshot = listeners_;
        bool sawDead = false;
        for (const auto& l : snapshot) {
            if (!l->IsLive()) {
                sawDead = true;
                continue;
            }
            l->fn(args...);
        }
        if (sawDead) DropDead();
    }
    void operator()(Args... args) { Invoke(args...); }

private:
    struct Listener {
        ListenerId id;
        ObjectId owner;
        bool owned;
        Function fn;
        bool IsLive() const { return !owned || ObjectRegistry::IsAlive(owner); }
    };

    ListenerId Add(ObjectId owner, bool owned, Function fn) {
        DropDead();
        const ListenerId id = ++nextId_;
        listeners_.push_back(std::make_shared<Listener>(Listener{id, owner, owned, std::move(fn)}));
        return id;
    }

    void DropDead() {
        std::erase_if(listeners_, [](const auto& l) { return !l->IsLive(); });
    }

    std::vector<std::shared_ptr<Listener>> listeners_;
    ListenerId nextId_ = 0;
};

} // namespace kt
