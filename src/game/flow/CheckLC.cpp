/*
 * Counts performed tricks up to a target and runs the end of a level. Set_TargetCount is the way
 * in: it advances the count and, on reaching the target, unlocks, animates the badge and delays
 * Call_LC. Call_LC and Call_LF fill and show their pages, and OnBtnClick leaves the scene. The
 * next scene's name and the menu's opening state travel in MenuHandler's statics, which are set
 * before the load.
 */
#include "game/flow/CheckLC.h"

#include "engine/core/Find.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/AdvertLayer.h"
#include "engine/services/Log.h"
#include "engine/tween/HashTween.h"
#include "engine/ui/Text.h"
#include "game/flow/LevelManager.h"
#include "game/flow/MenuHandler.h"
#include "game/ui/PageAnimHandler.h"

#include <string>

namespace kt {

namespace {
// Completing level 3 can still open 4; with 4 open, nothing more is added.
constexpr int kLastLevel = 4;           // the unlock rule stops here
constexpr double kCompleteDelay = 1.5;  // seconds from the target to the level-complete page
constexpr float kBadgePopTime = 0.5f;   // seconds
// The shrink starts 0.3 s after the 0.5 s pop ends and is over at 1.3 s, before the page appears
// at 1.5 s.
constexpr float kBadgeHideDelay = 0.8f; // seconds from the target until the badge shrinks away

void SetText(const Ref<Text>& text, std::string value) {
    if (Text* t = text.Get()) t->SetText(std::move(value));
}

void ShowPage(const Ref<PageAnimHandler>& page) {
    if (PageAnimHandler* p = page.Get()) {
        p->gameObject().SetActive(true);
        p->Call_TweenIn();
    }
}

void ShowInterstitial() {
    if (AdvertLayer* adverts = AdvertLayer::Instance()) adverts->ShowInterstitial();
}

// LoadScene is given only the loading scene's name, so the real destination is left in the static
// first.
void LoadThroughLoadingScene(std::string scene) {
    MenuHandler::_sSceneToLoad = std::move(scene);
    SceneManager::LoadScene("LoadingScene");
}
} // namespace

CheckLC* CheckLC::Instance() {
    if (CheckLC* found = instance.Get()) return found;
    CheckLC* found = FindObjectOfType<CheckLC>();
    // A failed search stores an empty reference, so the next call searches again.
    instance = Ref<CheckLC>(found);
    return found;
}

// The progress shows from the start, so a level's own target reads "0 / 5" before the first trick.
void CheckLC::Start() { ShowProgress(); }

void CheckLC::ShowProgress() {
    SetText(Text_TargetCount, std::to_string(PerformedCount) + " / " + std::to_string(TargetCount));
}

void CheckLC::Set_TargetCount() {
    // Stops at the target: with a target of 3, four calls give 1, 2, 3, 3.
    PerformedCount = PerformedCount < TargetCount ? PerformedCount + 1 : TargetCount;
    ShowProgress();
    // Is_LC keeps the steps below to one run per visit; without it each later trick would pop the
    // badge and schedule the page again.
    if (PerformedCount < TargetCount || Is_LC) return;
    Is_LC = true;

    // Replaying an older level, or completing the last one, unlocks nothing.
    const int unlocked = LevelManager::_iUnlockedLevels;
    // With 2 levels unlocked, completing level 2 makes it 3, while completing level 1 leaves it at
    // 2.
    if (LevelManager::_iSelectedLevel == unlocked && unlocked < kLastLevel)
        LevelManager::_iUnlockedLevels = unlocked + 1;

    if (GameObject* badge = TargetReached.Get()) {
        HashTween::ScaleTo(*badge, glm::vec3(1.0f),
                           {.time = kBadgePopTime, .easeType = EaseCode(Ease::Spring)});
        HashTween::ScaleTo(
            *badge, glm::vec3(0.0f),
            {.time = kBadgePopTime, .delay = kBadgeHideDelay, .easeType = EaseCode(Ease::Linear)});
    }
    // The method is named by a string the compiler can't check; keep it equal to the operation
    // name registered below.
    Invoke("Call_LC", kCompleteDelay);
    Log::Developer(LogLevel::Error, "---- PerformedCount LC = ", PerformedCount);
}

void CheckLC::Call_LC() {
    ShowPage(LC);
    SetText(Text_LCCount, "ZORBEL  " + std::to_string(TargetCount));
    ShowInterstitial();
}

void CheckLC::Call_LF() {
    ShowPage(LF);
    // The failed page shows the count reached, with the target beside it as the required points.
    SetText(Text_LFCount, "ZORBEL  " + std::to_string(PerformedCount));
    SetText(Text_RequiredPoints, std::to_string(TargetCount) + "  Points");
    ShowInterstitial();
}

void CheckLC::OnBtnClick(const std::string& _str) {
    if (_str == "Btn_Next") {
        // Next and Home load the same menu scene; this flag is their only difference. Retry leaves
        // it as it was.
        MenuHandler::ShowLS = true;
        LoadThroughLoadingScene("MainMenu");
    } else if (_str == "Btn_Home") {
        MenuHandler::ShowLS = false;
        LoadThroughLoadingScene("MainMenu");
    } else if (_str == "Btn_Retry") {
        LoadThroughLoadingScene(SceneManager::GetActiveSceneName());
    }
}

KT_COMPONENT(CheckLC) {
    t.Field("LC", &CheckLC::LC);
    t.Field("LF", &CheckLC::LF);
    // A target of 0 would complete the level on the first call with the count still at 0, hence
    // the minimum of 1.
    t.Field("TargetCount", &CheckLC::TargetCount).Range(1.0, 1000.0);
    t.Field("PerformedCount", &CheckLC::PerformedCount);
    t.Field("Is_LC", &CheckLC::Is_LC);
    t.Field("Text_TargetCount", &CheckLC::Text_TargetCount);
    t.Field("Text_LCCount", &CheckLC::Text_LCCount);
    t.Field("Text_LFCount", &CheckLC::Text_LFCount);
    t.Field("Text_RequiredPoints", &CheckLC::Text_RequiredPoints);
    t.Field("TargetReached", &CheckLC::TargetReached);
    t.Operation("Set_TargetCount", &CheckLC::Set_TargetCount);
    t.Operation("Call_LC", &CheckLC::Call_LC);
    t.Operation("Call_LF", &CheckLC::Call_LF);
    t.Operation("OnBtnClick", &CheckLC::OnBtnClick);
}

} // namespace kt
