// The home of a sliding interface element: where its slide entrance ends.
//
// No behaviour of its own: the element's TweenHandler reads `CurrentPos` each time the element is
// enabled and slides back to it on entrance.
#pragma once

#include "engine/core/Component.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace kt {

class SetInitials : public Component {
public:
    glm::vec2 CurrentPos{0.0f};   // home anchored position, canvas units
    glm::vec3 CurrentScale{1.0f}; // kept for data; nothing reads it
};

} // namespace kt
