// The sign on a level's entry that tells whether the level is open: `unlockedSign` is shown while the
// level (`level`, counted from 1) is among the unlocked levels, `lockedSign` while it is not.
//
// Evaluated each time the entry is enabled, like the level list's own locks: a level unlocked while
// the list is shown shows its new sign the next time the list opens.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace kt {

class GameObject;

class LevelLockSign : public Component {
public:
    int level = 1;
    Ref<GameObject> lockedSign;
    Ref<GameObject> unlockedSign;

    void OnEnable() override;
};

} // namespace kt
