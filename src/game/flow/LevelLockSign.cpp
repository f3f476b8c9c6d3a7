/*
 * Shows one of two signs by comparing a level number with the stored count of unlocked levels.
 */
#include "game/flow/LevelLockSign.h"

#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"
#include "game/flow/LevelManager.h"

namespace kt {

void LevelLockSign::OnEnable() {
    // Both count from 1: with 2 unlocked, levels 1 and 2 are open and 3 is locked.
    const bool open = level <= LevelManager::_iUnlockedLevels;
    if (GameObject* sign = lockedSign.Get()) sign->SetActive(!open);
    if (GameObject* sign = unlockedSign.Get()) sign->SetActive(open);
}

KT_COMPONENT(LevelLockSign) {
    t.Field("level", &LevelLockSign::level).Range(1.0, 1000.0);
    t.Field("lockedSign", &LevelLockSign::lockedSign);
    t.Field("unlockedSign", &LevelLockSign::unlockedSign);
}

} // namespace kt
