// Raises `onButtonPress` on each frame the action `buttonName` of the player "Default" goes down: data
// wires an action press to any operation.
#pragma once

#include "engine/core/Component.h"
#include "engine/scene/DataEvent.h"

#include <string>

namespace kt {

class Player;

class DoOnButtonPress : public Component {
public:
    std::string buttonName; // an action of the action map, set in data
    DataEvent onButtonPress;
    Player* input = nullptr; // the player "Default", taken when it wakes

    void Awake() override;
    void Update() override;
};

} // namespace kt
