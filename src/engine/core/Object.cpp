/*
 * Keeps the process-wide table that turns ids into live objects. Constructing an Object takes a
 * slot and destroying it gives the slot back, with freed slots reused last in, first out. The
 * table has no locking, so objects must be made, resolved and deleted on one thread.
 */
#include "engine/core/Object.h"

#include <vector>

namespace kt {

namespace {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 0;
};

struct Slots {
    // Slot 0 is never used, so that a zero id is empty.
    std::vector<Slot> slots{Slot{}};
    std::vector<uint32_t> free;
    size_t live = 0;
};

Slots& TheSlots() {
    static Slots slots;
    return slots;
}
} // namespace

Object::Object() : id_(ObjectRegistry::Register(this)) {}

Object::~Object() { ObjectRegistry::Unregister(id_); }

ObjectId ObjectRegistry::Register(Object* object) {
    Slots& s = TheSlots();
    uint32_t index;
    if (!s.free.empty()) {
        index = s.free.back();
        s.free.pop_back();
    } else {
        index = static_cast<uint32_t>(s.slots.size());
        s.slots.push_back(Slot{});
    }
    Slot& slot = s.slots[index];
    slot.object = object;
    // A slot freed from id {5, 1} comes back as {5, 2}, so the old id fails the comparison in
    // Resolve.
    slot.generation += 1;
    if (slot.generation == 0) slot.generation = 1; // wrapped: zero stays reserved for empty
    ++s.live;
    return ObjectId{index, slot.generation};
}

void ObjectRegistry::Unregister(ObjectId id) {
    Slots& s = TheSlots();
    if (id.index == 0 || id.index >= s.slots.size()) return;
    Slot& slot = s.slots[id.index];
    // Without this test a stale id could free a slot twice, and two objects would then share it.
    if (slot.generation != id.generation || slot.object == nullptr) return;
    slot.object = nullptr;
    s.free.push_back(id.index);
    --s.live;
}

Object* ObjectRegistry::Resolve(ObjectId id) {
    const Slots& s = TheSlots();
    if (id.index == 0 || id.index >= s.slots.size()) return nullptr;
    const Slot& slot = s.slots[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
}

size_t ObjectRegistry::LiveCount() { return TheSlots().live; }

} // namespace kt
