// Identity and weak references for everything the scene owns.
//
// Every scene object and every component is an `Object` with an `ObjectId`: a slot index and a
// generation, zero meaning empty. The process-wide `ObjectRegistry` maps live ids to their objects; an
// object leaves it when it is deleted (at the end of the frame in which it was destroyed), and its slot
// is reused only under a new generation. So an id held anywhere — a field, an event listener, a static
// event that outlives many scenes and even engines — resolves to nothing once its target is gone, and
// never to a newer object in the same slot.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kt {

struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;

    bool IsEmpty() const { return generation == 0; }
    friend bool operator==(ObjectId a, ObjectId b) = default;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId id() const { return id_; }

private:
    ObjectId id_;
};

class ObjectRegistry {
public:
    // The live object with this id, or nullptr.
    static Object* Resolve(ObjectId id);
    static bool IsAlive(ObjectId id) { return Resolve(id) != nullptr; }
    static size_t LiveCount();

private:
    friend class Object;
    static ObjectId Register(Object* object);
    static void Unregister(ObjectId id);
};

} // namespace kt
