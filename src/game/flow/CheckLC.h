// The level's challenge counter: counts the tricks of a level visit towards its target, and shows
// the level-complete and level-failed pages.
//
// One per level scene, reached through `Instance()`, which finds the scene's first counter when the
// stored one is empty or gone. The landing display counts each trick with `Set_TargetCount`; at the
// target the counter unlocks the next level (when this is the highest unlocked one, up to four), pops
// the `TargetReached` badge and schedules "Call_LC" 1.5 s later. The rider schedules "Call_LF" 1.2 s
// after every crash request; it shows the failed page even after completion. The result pages'
// buttons call `OnBtnClick` with their names. The counts live as long as the scene: a retry reloads it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace kt {

class GameObject;
class PageAnimHandler;
class Text;

class CheckLC : public Component {
public:
    // The counter found last; read it through Instance().
    static inline Ref<CheckLC> instance;
    // The scene's counter, looked up (and kept) when the stored one is empty or gone; nullptr in a
    // scene without one.
    static CheckLC* Instance();

    Ref<PageAnimHandler> LC; // the level-complete page
    Ref<PageAnimHandler> LF; // the level-failed page
    int TargetCount = 3;     // counted tricks the level requires, >= 1
    int PerformedCount = 0;  // counted tricks so far, never above TargetCount
    bool Is_LC = false;      // completed in this visit
    Ref<Text> Text_TargetCount;
    Ref<Text> Text_LCCount;
    Ref<Text> Text_LFCount;
    Ref<Text> Text_RequiredPoints;
    Ref<GameObject> TargetReached; // the badge that pops at the target

    void Start() override;

    // Counts one trick; at the target completes the level once.
    void Set_TargetCount();
    // Shows and tweens in the level-complete page.
    void Call_LC();
    // Shows and tweens in the level-failed page.
    void Call_LF();
    // "Btn_Next" (menu, on the level selection), "Btn_Home" (menu), "Btn_Retry" (this scene again),
    // each through the loading scene; any other name does nothing.
    void OnBtnClick(const std::string& _str);

private:
    void ShowProgress();
};

} // namespace kt
