// The level-selection page: its level buttons and pictures, and the start of a level.
//
// Progress is two integers of the settings store, read and written through the static properties
// `_iUnlockedLevels` ("UnlockedLevels", absent = 1: how many levels are open, counted from 1) and
// `_iSelectedLevel` ("SelectedLevel", absent = 1: the level last started). Every read goes to the store
// and every assignment stores at once.
//
// Before its first frame the page pops its buttons in one after another (0.3 s each, 0.2 s apart,
// after 0.3 s) and makes the button and picture of every unlocked level opaque; locked ones keep the
// colour the scene gives them. `LoadLevel(index)` (0-based; the buttons call it) refuses a locked
// level, and an index outside `SceneNames`, with a log line; otherwise it stores the choice, hands the
// level's scene to the loading scene and loads that.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>
#include <vector>

namespace kt {

class GameObject;

// An integer setting read like a variable: converts to the stored value (or its default) and stores
// on assignment.
class StoredInt {
public:
    constexpr StoredInt(const char* key, int absent) : key_(key), absent_(absent) {}
    operator int() const;
    const StoredInt& operator=(int value) const;

private:
    const char* key_;
    int absent_;
};

class LevelManager : public Component {
public:
    static constexpr StoredInt _iUnlockedLevels{"UnlockedLevels", 1};
    static constexpr StoredInt _iSelectedLevel{"SelectedLevel", 1};

    std::vector<Ref<GameObject>> levelsBtns;  // one button per level, index 0 = level 1
    std::vector<Ref<GameObject>> levelImages; // one picture per level
    std::vector<std::string> SceneNames;      // the scene of each level

    void Start() override;

    // Starts level `index` (0-based) through the loading scene.
    void LoadLevel(int index);
};

} // namespace kt
