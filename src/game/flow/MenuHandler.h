// The menu scene's pages and the hand-over between scenes.
//
// The menu has three pages, each an object with a page animator: the main menu, the upgrade page
// (shown together with `UpgradeSetup`) and the level selection. `OnBtnClick` switches between them by
// the name of the button pressed: main menu -> upgrade page -> level selection, one step back each with
// "Btn_Back" and "Btn_BackLS". Pages are shown and hidden as objects; the animators only animate.
//
// The two statics carry the hand-over between scenes for the life of the process: the loading scene
// loads `_sSceneToLoad`, and a menu scene that starts with `ShowLS` set opens on the level selection
// (it does not reset the flag).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace kt {

class GameObject;
class PageAnimHandler;

class MenuHandler : public Component {
public:
    // The scene the loading scene loads next.
    static inline std::string _sSceneToLoad = "MainMenu";
    // When set, the menu scene opens on the level selection.
    static inline bool ShowLS = false;

    Ref<PageAnimHandler> Menu;
    Ref<PageAnimHandler> Upgrade;
    Ref<PageAnimHandler> LevelSelection;
    Ref<GameObject> UpgradeSetup; // shown beside the upgrade page

    void Start() override;

    // "Btn_MenuPlay", "Btn_Back", "Btn_SelectUpgrade", "Btn_BackLS"; any other name does nothing.
    void OnBtnClick(const std::string& _str);
    // Shows (true) or hides (false) the upgrade page's object and `UpgradeSetup` together.
    void Call_Upgrade(bool b);
};

} // namespace kt
