// A weak reference to a scene object or component.
//
// Hold a `Ref<T>` for every reference that crosses objects, and resolve it at each use:
//     if (auto* rider = latest.Get()) { ... }
// It reads as empty once its target has been destroyed (at the end of the frame of the Destroy call).
#pragma once

#include "engine/core/Object.h"

#include <type_traits>

namespace kt {

template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* target) : id_(target ? target->id() : ObjectId{}) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : id_(other.id()) {}

    T* Get() const { return static_cast<T*>(ObjectRegistry::Resolve(id_)); }
    T* operator->() const { return Get(); }
    // These two need no complete T, so headers can test a reference to a type they only declare.
    explicit operator bool() const { return ObjectRegistry::IsAlive(id_); }
    bool IsAlive() const { return ObjectRegistry::IsAlive(id_); }

    ObjectId id() const { return id_; }
    void Reset() { id_ = {}; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    ObjectId id_;
};

} // namespace kt
