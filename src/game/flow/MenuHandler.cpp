/*
 * Switches the menu scene's pages by activating and deactivating their objects, driven by the name
 * a button passes in. In each branch of OnBtnClick the incoming page is made active before its
 * animator is told to tween in. A reference that resolves to nothing is skipped, so a missing page
 * does not stop the rest of a switch.
 */
#include "game/flow/MenuHandler.h"

#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"
#include "game/ui/PageAnimHandler.h"

namespace kt {

namespace {
void SetPageShown(const Ref<PageAnimHandler>& page, bool shown) {
    if (PageAnimHandler* p = page.Get()) p->gameObject().SetActive(shown);
}
void TweenIn(const Ref<PageAnimHandler>& page) {
    if (PageAnimHandler* p = page.Get()) p->Call_TweenIn();
}
} // namespace

void MenuHandler::Start() {
    // Reuses the button's own branch, so the upgrade page and its setup object are switched off
    // here too.
    if (ShowLS)
        OnBtnClick("Btn_SelectUpgrade");
    else
        TweenIn(Menu);
}

void MenuHandler::OnBtnClick(const std::string& _str) {
    if (_str == "Btn_MenuPlay") {
        SetPageShown(Menu, false);
        Call_Upgrade(true);
        TweenIn(Upgrade);
    } else if (_str == "Btn_Back") {
        SetPageShown(Menu, true);
        TweenIn(Menu);
        Call_Upgrade(false);
    } else if (_str == "Btn_SelectUpgrade") {
        Call_Upgrade(false);
        SetPageShown(LevelSelection, true);
        TweenIn(LevelSelection);
    } else if (_str == "Btn_BackLS") {
        SetPageShown(LevelSelection, false);
        Call_Upgrade(true);
        TweenIn(Upgrade);
    }
}

void MenuHandler::Call_Upgrade(bool b) {
    SetPageShown(Upgrade, b);
    // The setup object is a separate reference, so hiding the page alone would leave it on screen.
    if (GameObject* setup = UpgradeSetup.Get()) setup->SetActive(b);
}

KT_COMPONENT(MenuHandler) {
    t.Field("Menu", &MenuHandler::Menu);
    t.Field("Upgrade", &MenuHandler::Upgrade);
    t.Field("LevelSelection", &MenuHandler::LevelSelection);
    t.Field("UpgradeSetup", &MenuHandler::UpgradeSetup);
    t.Operation("OnBtnClick", &MenuHandler::OnBtnClick);
    t.Operation("Call_Upgrade", &MenuHandler::Call_Upgrade);
}

} // namespace kt
