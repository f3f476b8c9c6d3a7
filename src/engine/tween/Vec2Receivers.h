// Named operations of components that take a 2-D vector: the receivers of the hashtable-style 2-D
// value tweens (engine/tween/HashTween.h).
//
// The type registry's operations (engine/scene/Reflect.h) take no argument or one int, float, string
// or bool; a vector receiver is registered here instead, once, usually inside the component's
// registration block:
//
//     KT_COMPONENT(SlidingPanel) {
//         t.Operation("Show", &SlidingPanel::Show);
//         RegisterVec2Receiver<SlidingPanel>("MoveToObj", &SlidingPanel::MoveToObj);
//     }
//
// A receiver registered for a type serves its derived types too; one registered for the component's
// own type wins over a base's. Filled by static registration, read-only afterwards.
#pragma once

#include "engine/core/Component.h"

#include <glm/vec2.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <typeindex>

namespace kt {

struct Vec2Receiver {
    std::string name;
    std::type_index type = typeid(void);
    std::function<bool(const Component&)> accepts; // the component is of the type (or derived)
    std::function<void(Component&, glm::vec2)> call;
};

void AddVec2Receiver(Vec2Receiver receiver);
// The receiver called `name` for this component, or nullptr.
const Vec2Receiver* FindVec2Receiver(const Component& component, std::string_view name);

template <class T> void RegisterVec2Receiver(std::string name, void (T::*fn)(glm::vec2)) {
    AddVec2Receiver(Vec2Receiver{std::move(name), typeid(T),
                                 [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; },
                                 [fn](Component& c, glm::vec2 v) { (static_cast<T&>(c).*fn)(v); }});
}

template <class T> void RegisterVec2Receiver(std::string name, void (T::*fn)(const glm::vec2&)) {
    AddVec2Receiver(Vec2Receiver{std::move(name), typeid(T),
                                 [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; },
                                 [fn](Component& c, glm::vec2 v) { (static_cast<T&>(c).*fn)(v); }});
}

} // namespace kt
