// Opens something on an action press: each frame the action `buttonName` of the input player with id 0
// goes down, it plays `feedbackToPlay` (if set), shows `activate` and hides `deactivate`.
//
// Only ever in that direction: pressing again while `activate` is shown changes nothing but replaying
// the feedback. Closing is someone else's job (the page's own back control). `ShowSettingsMenu` does
// the same for an interface control.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace kt {

class AudioSource;
class GameObject;
class Player;

class ToggleOnButtonPress : public Component {
public:
    Ref<GameObject> deactivate;
    Ref<GameObject> activate;
    std::string buttonName = "Toggle Settings"; // an action of the action map
    Ref<AudioSource> feedbackToPlay;            // optional
    Player* input = nullptr;                    // the player with id 0, taken before the first frame

    void Start() override;
    void Update() override;

    void ShowSettingsMenu();
};

} // namespace kt
