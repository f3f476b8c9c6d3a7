// A developer key for the pump trainer: T (read from the keyboard itself, not through the input
// layer's actions) shows the `trainer` object when it is hidden and hides it when it is shown.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace kt {

class GameObject;

class TrainerToggle : public Component {
public:
    Ref<GameObject> trainer;

    void Update() override;
};

} // namespace kt
