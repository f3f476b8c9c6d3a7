// A group setting of an interface subtree: its opacity and whether it takes pointer and navigation
// input.
//
// `alpha` multiplies the alpha of every graphic below (groups nest by multiplying), `interactable`
// false disables every Selectable below, `blocksRaycasts` false lets pointers pass through the
// subtree's graphics. With `ignoreParentGroups` the groups above stop counting from here down.
#pragma once

#include "engine/core/Component.h"

namespace kt {

class CanvasGroup final : public Component {
public:
    float alpha = 1.0f; // 0..1
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

// What the enabled groups on an object and its ancestors allow (interactable and blocksRaycasts).
struct GroupState {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};
GroupState GroupStateOf(const class GameObject& object);

} // namespace kt
