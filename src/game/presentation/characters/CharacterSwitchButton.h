// Steps the rider's body forward on the "Next Character" action (N, the pad's west button).
//
// Each frame the action goes down it calls `BodytypePicker::SwitchBodies(true)` and then raises
// `OnClick`, so that listeners (a sound, a little bounce of the display) hear of a switch already made.
// `Switch()` does the same for an interface control.
#pragma once

#include "engine/core/Component.h"
#include "engine/scene/DataEvent.h"

namespace kt {

class Player;

class CharacterSwitchButton : public Component {
public:
    static constexpr const char* kAction = "Next Character";

    DataEvent OnClick;       // raised after each switch this component makes
    Player* input = nullptr; // the input player "Default", taken before the first frame

    void Switch();

    void Start() override;
    void Update() override;
};

} // namespace kt
