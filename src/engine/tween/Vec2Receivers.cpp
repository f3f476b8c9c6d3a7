#include "engine/tween/Vec2Receivers.h"

#include <vector>

namespace kt {

namespace {
// A function-local list, so that registrations from any file's static initialisers find it made.
std::vector<Vec2Receiver>& Receivers() {
    static std::vector<Vec2Receiver> receivers;
    return receivers;
}
} // namespace

void AddVec2Receiver(Vec2Receiver receiver) { Receivers().push_back(std::move(receiver)); }

const Vec2Receiver* FindVec2Receiver(const Component& component, std::string_view name) {
    const Vec2Receiver* inherited = nullptr;
    for (const Vec2Receiver& r : Receivers()) {
        if (r.name != name) continue;
        if (r.type == std::type_index(typeid(component))) return &r;
        if (!inherited && r.accepts(component)) inherited = &r;
    }
    return inherited;
}

} // namespace kt
