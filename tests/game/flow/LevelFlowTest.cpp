// The levels around the ride: the level-selection page on a fresh install and its refusals, the unlock
// rule, the counter at and beyond its target with its badge and result pages, the result buttons'
// hand-over, the loading page's percentage and its way out of a failed load, the menu's opening page
// and page switches, and the level HUD as the scenes use it.
//
// Scenes come from a build list of the tests' own (tests/data/flow): Boot, Tut, MainMenu, Level1,
// Level2, LoadingScene, Broken (a scene whose JSON reads but does not build).
#include "CountingAdverts.h"
#include "ScratchFile.h"
#include "TestEngine.h"
#include "game/ui/PageElements.h"

#include "engine/core/Find.h"
#include "engine/core/Transform.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"
#include "engine/tween/HashTween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "game/flow/CheckLC.h"
#include "game/flow/LevelLoader.h"
#include "game/flow/LevelManager.h"
#include "game/flow/LoadingPage.h"
#include "game/flow/MenuHandler.h"
#include "game/ui/PageAnimHandler.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kt {
namespace {

constexpr double kFrame = 1.0 / 64.0; // binary-exact, shorter than the longest frame step

EngineOptions FlowContent() {
    EngineOptions options = test::Options();
    options.contentDir = std::string(KICKTURN_TEST_DATA) + "/flow";
    return options;
}

class LevelFlow : public ::testing::Test {
protected:
    LevelFlow() {
        MenuHandler::_sSceneToLoad = "MainMenu";
        MenuHandler::ShowLS = false;
        CheckLC::instance.Reset();
    }
    ~LevelFlow() override {
        MenuHandler::_sSceneToLoad = "MainMenu";
        MenuHandler::ShowLS = false;
    }

    SettingsStore& settings() { return engine_.settings(); }
    std::string scene() const { return SceneManager::GetActiveSceneName(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine_.Frame(kFrame);
    }
    void Seconds(double s) { Frames(static_cast<int>(s / kFrame + 0.5)); }
    void Load(const std::string& name) { ASSERT_TRUE(engine_.scenes().LoadNow(name).ok()) << name; }

    // A level-selection page of four levels, its buttons and pictures at `lockedAlpha`.
    LevelManager& MakeLevelPage(float lockedAlpha = 0.4f) {
        GameObject* page = GameObject::Create("Level Selection");
        page->SetActive(false);
        auto* levels = page->AddComponent<LevelManager>();
        for (int i = 0; i < 4; ++i) {
            for (auto* list : {&levels->levelsBtns, &levels->levelImages}) {
                GameObject* o = GameObject::Create(list == &levels->levelsBtns ? "Button" : "Picture");
                o->AddComponent<UiImage>()->color = Color{0.2f, 0.4f, 0.6f, lockedAlpha};
                if (list == &levels->levelsBtns) o->transform().SetLocalScale(glm::vec3(0.0f));
                list->push_back(Ref<GameObject>(o));
            }
        }
        levels->SceneNames = {"Level1", "Level2", "Level1", "Level2"};
        page->SetActive(true);
        return *levels;
    }

    // A counter on the level with its pages, texts and badge.
    struct Counter {
        CheckLC* lc;
        Text *progress, *lcCount, *lfCount, *required;
        GameObject *badge, *lcElement, *lfElement;
    };
    static Text* MakeText(const char* name) { return GameObject::Create(name)->AddComponent<Text>(); }
    static PageAnimHandler* MakePage(const char* name, GameObject*& element) {
        GameObject* page = GameObject::Create(name);
        element = GameObject::Create(std::string(name) + " Element");
        element->transform().SetParent(&page->transform());
        test::AddPageElement(*element);
        auto* animator = page->AddComponent<PageAnimHandler>();
        page->SetActive(false);
        return animator;
    }
    Counter MakeCounter(int target) {
        Counter c{};
        c.lc = FindObjectOfType<CheckLC>();
        c.lc->TargetCount = target;
        c.lc->LC = Ref<PageAnimHandler>(MakePage("LC", c.lcElement));
        c.lc->LF = Ref<PageAnimHandler>(MakePage("LF", c.lfElement));
        c.lc->Text_TargetCount = Ref<Text>(c.progress = MakeText("Target"));
        c.lc->Text_LCCount = Ref<Text>(c.lcCount = MakeText("LC Count"));
        c.lc->Text_LFCount = Ref<Text>(c.lfCount = MakeText("LF Count"));
        c.lc->Text_RequiredPoints = Ref<Text>(c.required = MakeText("Required"));
        c.badge = GameObject::Create("TargetReached");
        c.badge->transform().SetLocalScale(glm::vec3(0.0f));
        c.lc->TargetReached = Ref<GameObject>(c.badge);
        return c;
    }

    Engine engine_{FlowContent()};
};

// A fresh install has level 1 open: only its button and picture turn opaque, the buttons pop in one
// after another, and starting level 2 is refused with the locked line and no other effect.
TEST_F(LevelFlow, FreshInstallOpensLevelOneOnly) {
    Load("MainMenu");
    LevelManager& page = MakeLevelPage();
    EXPECT_EQ(LevelManager::_iUnlockedLevels, 1);
    EXPECT_EQ(LevelManager::_iSelectedLevel, 1);
    Frames(1);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Color button = page.levelsBtns[i].Get()->GetComponent<UiImage>()->color;
        const Color picture = page.levelImages[i].Get()->GetComponent<UiImage>()->color;
        EXPECT_FLOAT_EQ(button.a, i == 0 ? 1.0f : 0.4f);
        EXPECT_FLOAT_EQ(picture.a, i == 0 ? 1.0f : 0.4f);
        EXPECT_FLOAT_EQ(button.b, 0.6f) << "the colour keeps its red, green and blue";
    }
    // Button i pops over 0.3 s from 0.3 + 0.2 i s.
    Seconds(0.65);
    auto scale = [&](size_t i) { return page.levelsBtns[i].Get()->transform().localScale().x; };
    EXPECT_NEAR(scale(0), 1.0f, 1e-4f);
    EXPECT_GT(scale(1), 0.0f);
    EXPECT_GT(std::abs(scale(1) - 1.0f), 1e-3f) << "button 1 is still popping";
    EXPECT_EQ(scale(3), 0.0f);
    Seconds(0.6);
    EXPECT_NEAR(scale(3), 1.0f, 1e-4f);

    ScopedLogCapture log;
    page.LoadLevel(1);
    Frames(2);
    EXPECT_EQ(log.sink().Count("---- Locked Level : 2"), 1);
    EXPECT_EQ(scene(), "MainMenu");
    EXPECT_FALSE(settings().HasKey("SelectedLevel"));
    EXPECT_EQ(MenuHandler::_sSceneToLoad, "MainMenu");
}

// An open level stores the choice and goes through the loading scene; an index that no level has is
// refused whatever is unlocked.
TEST_F(LevelFlow, LoadLevelStartsOpenLevelsAndRefusesOthers) {
    struct Case {
        int unlocked, index;
        const char* refusal; // nullptr: the level starts
    };
    for (const Case& c :
         {Case{1, 0, nullptr}, Case{4, 3, nullptr}, Case{2, 1, nullptr}, Case{4, -1, "---- No Level : 0"},
          Case{4, 4, "---- Locked Level : 5"}, Case{9, 4, "---- No Level : 5"}, Case{3, 2, nullptr}}) {
        SCOPED_TRACE(std::to_string(c.unlocked) + " unlocked, index " + std::to_string(c.index));
        settings().DeleteAll();
        MenuHandler::_sSceneToLoad = "MainMenu";
        Load("MainMenu");
        settings().SetInt("UnlockedLevels", c.unlocked);
        LevelManager& page = MakeLevelPage();
        test::CountingAdverts adverts;
        ScopedLogCapture log;
        page.LoadLevel(c.index);
        Frames(1);
        if (c.refusal) {
            EXPECT_EQ(log.sink().Count(c.refusal), 1);
            EXPECT_EQ(scene(), "MainMenu");
            EXPECT_FALSE(settings().HasKey("SelectedLevel"));
            EXPECT_EQ(adverts.interstitials, 0);
        } else {
            EXPECT_EQ(settings().GetInt("SelectedLevel"), c.index + 1);
            EXPECT_EQ(MenuHandler::_sSceneToLoad, c.index % 2 == 0 ? "Level1" : "Level2");
            EXPECT_EQ(scene(), "LoadingScene");
            EXPECT_EQ(adverts.interstitials, 1);
        }
    }
}

// Completing the highest unlocked level opens one more, up to four; a replay of an older level opens
// nothing, and a second completion in the same visit does not count again.
TEST_F(LevelFlow, UnlockRule) {
    struct Case {
        std::optional<int> selected, unlocked; // absent: the key is not stored
        int unlockedAfter;
    };
    for (const Case& c : {Case{std::nullopt, std::nullopt, 2}, Case{1, 1, 2}, Case{1, 2, 2}, Case{2, 2, 3},
                          Case{3, 3, 4}, Case{4, 4, 4}, Case{2, 4, 4}}) {
        SCOPED_TRACE(std::to_string(c.selected.value_or(0)) + " of " +
                     std::to_string(c.unlocked.value_or(0)));
        settings().DeleteAll();
        if (c.selected) settings().SetInt("SelectedLevel", *c.selected);
        if (c.unlocked) settings().SetInt("UnlockedLevels", *c.unlocked);
        Load("Level1");
        CheckLC* lc = CheckLC::Instance();
        ASSERT_NE(lc, nullptr);
        lc->TargetCount = 1;
        lc->Set_TargetCount();
        lc->Set_TargetCount();
        EXPECT_EQ(LevelManager::_iUnlockedLevels, c.unlockedAfter);
    }
    // A fresh visit to the same level after completing it (a retry) unlocks nothing more.
    settings().DeleteAll();
    for (int visit = 0; visit < 2; ++visit) {
        Load("Level1");
        CheckLC::Instance()->TargetCount = 1;
        CheckLC::Instance()->Set_TargetCount();
    }
    EXPECT_EQ(LevelManager::_iUnlockedLevels, 2);
}

// At the target the badge pops and shrinks away, and 1.5 s later the level-complete page is shown and
// tweened in, once: a fourth trick on a target of 3 keeps "3 / 3" and schedules nothing more. A crash
// after completion still shows the failed page.
TEST_F(LevelFlow, TargetReachedOnceThenCompletePage) {
    Load("Level1");
    Counter c = MakeCounter(3);
    test::CountingAdverts adverts;
    ScopedLogCapture log;
    for (int trick = 1; trick <= 4; ++trick) {
        CheckLC::Instance()->Set_TargetCount();
        EXPECT_EQ(c.progress->text, std::to_string(std::min(trick, 3)) + " / 3");
        EXPECT_EQ(c.lc->IsInvoking("Call_LC"), trick >= 3);
    }
    EXPECT_EQ(c.lc->PerformedCount, 3);
    EXPECT_EQ(log.sink().Count("---- PerformedCount LC = 3"), 1);
    EXPECT_EQ(log.sink().entries.size(), 1u);

    Seconds(0.5);
    EXPECT_NEAR(c.badge->transform().localScale().x, 1.0f, 1e-4f);
    Seconds(0.85);
    EXPECT_NEAR(c.badge->transform().localScale().x, 0.0f, 1e-4f);
    EXPECT_FALSE(c.lcElement->activeInHierarchy());
    Seconds(0.25); // 1.6 s after the target
    EXPECT_TRUE(c.lcElement->activeInHierarchy());
    EXPECT_EQ(c.lcCount->text, "ZORBEL  3");
    EXPECT_EQ(adverts.interstitials, 1);
    Seconds(2.0);
    EXPECT_TRUE(test::HasEntered(*c.lcElement));
    EXPECT_EQ(adverts.interstitials, 1) << "the complete page shows once";

    c.lc->Invoke("Call_LF", 1.2);
    Seconds(1.25);
    EXPECT_TRUE(c.lfElement->activeInHierarchy());
    EXPECT_EQ(c.lfCount->text, "ZORBEL  3");
    EXPECT_EQ(c.required->text, "3  Points");
}

// The failed page shows the tricks done and the target; the counter is found again after a level
// reload, and a scene without one has none.
TEST_F(LevelFlow, FailedPageAndTheCounterOfEachScene) {
    Load("Level1");
    Counter c = MakeCounter(5);
    c.lc->Set_TargetCount();
    c.lc->Set_TargetCount();
    c.lc->Call_LF();
    EXPECT_TRUE(c.lfElement->activeInHierarchy());
    EXPECT_FALSE(c.lcElement->activeInHierarchy());
    EXPECT_EQ(c.lfCount->text, "ZORBEL  2");
    EXPECT_EQ(c.required->text, "5  Points");
    EXPECT_FALSE(settings().HasKey("UnlockedLevels"));

    Load("Level2");
    CheckLC* next = CheckLC::Instance();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, c.lc);
    EXPECT_EQ(next->PerformedCount, 0);
    Load("MainMenu");
    EXPECT_EQ(CheckLC::Instance(), nullptr);
}

// The result pages' buttons hand the next scene to the loading scene.
TEST_F(LevelFlow, ResultButtonsGoThroughTheLoadingScene) {
    struct Case {
        const char* button;
        bool showBefore;
        const char* sceneToLoad; // nullptr: nothing happens
        bool showAfter;
    };
    for (const Case& c :
         {Case{"Btn_Next", false, "MainMenu", true}, Case{"Btn_Home", true, "MainMenu", false},
          Case{"Btn_Retry", true, "Level2", true}, Case{"Btn_Retry", false, "Level2", false},
          Case{"Btn_Other", true, nullptr, true}}) {
        SCOPED_TRACE(std::string(c.button) + (c.showBefore ? " ShowLS" : ""));
        Load("Level2");
        MenuHandler::_sSceneToLoad = "";
        MenuHandler::ShowLS = c.showBefore;
        CheckLC::Instance()->OnBtnClick(c.button);
        Frames(1);
        EXPECT_EQ(MenuHandler::ShowLS, c.showAfter);
        EXPECT_EQ(MenuHandler::_sSceneToLoad, c.sceneToLoad ? c.sceneToLoad : "");
        EXPECT_EQ(scene(), c.sceneToLoad ? "LoadingScene" : "Level2");
    }
}

// "0 %" for the first 2 s, then between 10 % and 100 % until the level switches in; an empty hand-over
// keeps "0 %" for good.
TEST_F(LevelFlow, LoadingPercentage) {
    for (const char* target : {"Level1", ""}) {
        SCOPED_TRACE(target);
        MenuHandler::_sSceneToLoad = target;
        Load("LoadingScene");
        const Ref<LoadingPage> page = FindObjectOfType<LoadingPage>();
        const Ref<Text> percentage = page.Get()->txt_Loading1;
        const Ref<UiImage> bar = page.Get()->_ProgressBarSlider;
        std::vector<int> shown; // each frame's percentage once the load had begun
        for (double t = kFrame; t < 6.0 && scene() == "LoadingScene"; t += kFrame) {
            const bool began = page.Get()->_async != nullptr;
            Frames(1);
            const Text* text = percentage.Get();
            if (!text) break; // the level is in
            if (!began) {
                if (*target) {
                    ASSERT_LT(t, 2.0 + 2 * kFrame) << "the load starts 2 s in";
                }
                ASSERT_EQ(text->text, "0 %") << t;
                ASSERT_EQ(bar.Get()->fillAmount, 0.0f);
                continue;
            }
            const int percent = std::stoi(text->text);
            ASSERT_EQ(text->text, std::to_string(percent) + " %");
            shown.push_back(percent);
            EXPECT_GE(percent, 10) << t;
            EXPECT_LE(percent, 100) << t;
            EXPECT_NEAR(bar.Get()->fillAmount, percent / 100.0f, 0.01f);
        }
        if (*target) {
            EXPECT_EQ(scene(), target);
            EXPECT_FALSE(shown.empty());
        } else {
            EXPECT_EQ(scene(), "LoadingScene");
            EXPECT_EQ(percentage.Get()->text, "0 %");
        }
    }
}

// A load that cannot end (no such scene, or one that does not build) is reported and the menu loads.
TEST_F(LevelFlow, FailedLoadFallsBackToTheMenu) {
    for (const char* target : {"NoSuchScene", "Broken"}) {
        SCOPED_TRACE(target);
        MenuHandler::_sSceneToLoad = target;
        Load("LoadingScene");
        ScopedLogCapture log;
        Seconds(2.5);
        EXPECT_EQ(scene(), "MainMenu");
        EXPECT_TRUE(log.sink().Contains(std::string("loading scene '") + target +
                                        "' failed: loading 'MainMenu' instead"));
    }
}

// A scene loader's control loads by build index in the background.
TEST_F(LevelFlow, LevelLoaderLoadsByBuildIndex) {
    Load("MainMenu");
    auto* loader = GameObject::Create("Loader")->AddComponent<LevelLoader>();
    loader->LoadScene(3);
    Frames(4);
    EXPECT_EQ(scene(), "Level1");
    EXPECT_EQ(SceneManager::GetActiveSceneBuildIndex(), 3);
}

// The menu opens on the main page, or on the level selection when a level handed over with `ShowLS`
// (the upgrade page and its set-up hidden, the main page not tweened in); its buttons then step
// between the pages.
TEST_F(LevelFlow, MenuOpensOnItsPageOrTheLevelSelection) {
    for (bool showLS : {false, true}) {
        SCOPED_TRACE(showLS ? "ShowLS" : "from the start");
        Load("MainMenu");
        MenuHandler::ShowLS = showLS;
        GameObject *menuElement, *upgradeElement, *levelsElement;
        PageAnimHandler* menu = MakePage("Menu", menuElement);
        PageAnimHandler* upgrade = MakePage("Upgrade", upgradeElement);
        PageAnimHandler* levels = MakePage("LevelSelection", levelsElement);
        GameObject* setup = GameObject::Create("UpgradeSetup");
        menu->gameObject().SetActive(true);
        upgrade->gameObject().SetActive(true); // shown, so that hiding it shows
        auto* handler = GameObject::Create("Menu Handler")->AddComponent<MenuHandler>();
        handler->Menu = Ref<PageAnimHandler>(menu);
        handler->Upgrade = Ref<PageAnimHandler>(upgrade);
        handler->LevelSelection = Ref<PageAnimHandler>(levels);
        handler->UpgradeSetup = Ref<GameObject>(setup);
        Seconds(1.0);
        EXPECT_EQ(test::HasEntered(*menuElement), !showLS);
        EXPECT_EQ(levels->gameObject().activeSelf(), showLS);
        EXPECT_EQ(test::HasEntered(*levelsElement), showLS);
        EXPECT_EQ(upgrade->gameObject().activeSelf(), !showLS);
        EXPECT_EQ(setup->activeSelf(), !showLS);
        EXPECT_EQ(MenuHandler::ShowLS, showLS) << "the menu does not reset the hand-over";
        if (showLS) continue;

        struct Step {
            const char* button;
            bool menuShown, upgradeShown, levelsShown;
            GameObject* entering; // the element that starts its entrance, or nullptr
        };
        upgrade->gameObject().SetActive(false);
        setup->SetActive(false);
        for (const Step& step : {Step{"Btn_MenuPlay", false, true, false, upgradeElement},
                                 Step{"Btn_SelectUpgrade", false, false, true, levelsElement},
                                 Step{"Btn_Nothing", false, false, true, nullptr},
                                 Step{"Btn_BackLS", false, true, false, upgradeElement},
                                 Step{"Btn_Back", true, false, false, menuElement}}) {
            SCOPED_TRACE(step.button);
            handler->OnBtnClick(step.button);
            EXPECT_EQ(menu->gameObject().activeSelf(), step.menuShown);
            EXPECT_EQ(upgrade->gameObject().activeSelf(), step.upgradeShown);
            EXPECT_EQ(setup->activeSelf(), step.upgradeShown);
            EXPECT_EQ(levels->gameObject().activeSelf(), step.levelsShown);
            if (step.entering) {
                EXPECT_GT(HashTween::Count(*step.entering), 0);
            }
            Seconds(1.0);
        }
    }
}

// The level HUD as a level holds it: the target follows the scene's own TargetCount from the start,
// the result pages are hidden, and their buttons reach the counter.
TEST(LevelHud, TemplateInALevel) {
    EngineOptions options = test::Options();
    options.contentDir = KICKTURN_CONTENT_DIR;
    Engine engine(options);
    MenuHandler::ShowLS = false;
    const test::ScratchFile level("level_hud_level", R"({"objects": [
        {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
        {"template": "level_hud", "overrides": [{"component": "CheckLC", "fields": {"TargetCount": 5}}]}]})");
    ASSERT_TRUE(engine.scenes().LoadNow(level.path()).ok());
    engine.Frame(kFrame);
    CheckLC* lc = CheckLC::Instance();
    ASSERT_NE(lc, nullptr);
    EXPECT_EQ(lc->TargetCount, 5);
    ASSERT_NE(lc->Text_TargetCount.Get(), nullptr);
    EXPECT_EQ(lc->Text_TargetCount.Get()->text, "0 / 5");
    ASSERT_NE(lc->LC.Get(), nullptr);
    ASSERT_NE(lc->LF.Get(), nullptr);
    EXPECT_FALSE(lc->LC.Get()->gameObject().activeSelf());
    EXPECT_FALSE(lc->LF.Get()->gameObject().activeSelf());
    ASSERT_NE(lc->TargetReached.Get(), nullptr);
    EXPECT_EQ(lc->TargetReached.Get()->transform().localScale(), glm::vec3(0.0f));

    lc->Call_LF();
    engine.Frame(kFrame);
    GameObject* next = nullptr;
    for (Button* button : FindObjectsOfType<Button>(true))
        if (button->gameObject().name() == "Btn_Next") next = &button->gameObject();
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->activeInHierarchy()) << "Next belongs to the complete page only";
    for (Button* button : FindObjectsOfType<Button>())
        if (button->gameObject().name() == "Btn_Home") button->Click();
    engine.Frame(kFrame);
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "LoadingScene");
    EXPECT_EQ(MenuHandler::_sSceneToLoad, "MainMenu");
}

} // namespace
} // namespace kt
