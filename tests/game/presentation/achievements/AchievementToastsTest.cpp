// The achievement toasts as the game ships them (the template in the menu and the levels) against the
// real statistics client: a toast raised as the menu hands over to a level keeps running there, the
// level's own copy gives way, later notices reach the one copy once; toasts run on real time, queue,
// take no pointer and fall back to the id where the locale tables have no text.
#include "game/presentation/achievements/AchievementCatalog.h"
#include "game/presentation/achievements/AchievementToasts.h"

#include "engine/core/Find.h"
#include "engine/core/Time.h"
#include "engine/core/UserStatsReplies.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/LocalStatsService.h"
#include "engine/services/Localization.h"
#include "engine/services/UserStats.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"

#include "game/skater/RiderTestWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace kt {
namespace {

constexpr double kFrame = 0.02;

class Toasts : public ::testing::Test {
protected:
    Toasts() {
        stats().Install(LocalStatsService::OpenInMemory(
            AchievementCatalog::Load(KICKTURN_CONTENT_DIR "/achievements.json", "achievements.json")
                .value()
                .Declaration(),
            [] { return int64_t{1700000000}; }));
        engine_.Service<Renderer>().SetDrawableSize({1280, 720});
    }
    ~Toasts() override { Time::SetTimeScale(1.0); }

    UserStats& stats() { return engine_.Service<UserStatsReplies>().stats(); }
    void Load(const char* scene) {
        const Status loaded = engine_.scenes().LoadNow(scene);
        ASSERT_TRUE(loaded.ok()) << loaded.error().message;
    }
    void Seconds(double s) {
        for (int i = 0; i < static_cast<int>(s / kFrame + 0.5); ++i)
            engine_.Frame(kFrame);
    }
    static AchievementToasts* Only() {
        const auto all = FindObjectsOfType<AchievementToasts>(true);
        EXPECT_EQ(all.size(), 1u) << "one copy of the toasts";
        return all.empty() ? nullptr : all.front();
    }
    static bool Shown(const AchievementToasts& t) {
        const RectTransform* panel = t.toast.Get();
        return panel && panel->gameObject().activeInHierarchy();
    }

    Engine engine_{ridertest::GameContent()};
};

TEST_F(Toasts, AToastRaisedAsTheMenuHandsOverKeepsRunningInTheLevelWhoseCopyGivesWay) {
    Load("MainMenu");
    Seconds(0.1);
    AchievementToasts* first = Only();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(Shown(*first));

    stats().SetAchievement("AIR_360");
    Seconds(0.2); // half-way in
    EXPECT_EQ(first->showing(), "AIR_360");
    const float slidingAt = first->toast->anchoredPosition.x;

    Load("Park");
    Seconds(0.1);
    ASSERT_EQ(Only(), first) << "the level's copy gave way to the one from the menu";
    EXPECT_TRUE(Shown(*first));
    EXPECT_EQ(first->showing(), "AIR_360");
    EXPECT_GT(first->toast->anchoredPosition.x, slidingAt) << "the slide went on";

    // A notice after the load reaches the one copy, once, and waits its turn.
    stats().IndicateAchievementProgress("LOOK_NOHANDS", 10, 100);
    EXPECT_EQ(first->waiting(), 1u);
    Seconds(first->slideInSeconds + first->showSeconds + first->slideOutSeconds);
    EXPECT_EQ(first->showing(), "LOOK_NOHANDS");
    EXPECT_EQ(first->progressCount->text, "10 / 100");
    EXPECT_FLOAT_EQ(first->progressFill->fillAmount, 0.1f);
    EXPECT_TRUE(first->progressBar->activeInHierarchy());
    EXPECT_FALSE(first->unlockedIcon->activeInHierarchy());
    Seconds(first->slideInSeconds + first->showSeconds + first->slideOutSeconds);
    EXPECT_FALSE(Shown(*first));
    EXPECT_EQ(first->waiting(), 0u);

    // Gone, its listener is skipped: a notice then reaches nobody and breaks nothing.
    Destroy(&first->gameObject());
    Seconds(0.1);
    EXPECT_EQ(stats().onChange.ListenerCount(), 0u);
    stats().SetAchievement("AIR_540");
    Seconds(0.1);
}

// A paused game (time scale 0) still shows and retires its toasts, one after the other; no toast
// takes a pointer press, even in place over the screen.
TEST_F(Toasts, RunOnRealTimeOneAtATimeAndTakeNoPointer) {
    Load("Park");
    Seconds(0.1);
    AchievementToasts* toasts = Only();
    ASSERT_NE(toasts, nullptr);
    Time::SetTimeScale(0.0);
    stats().SetAchievement("SLIDE_10");
    stats().SetAchievement("SLIDE_18");
    Seconds(toasts->slideInSeconds + 0.1);
    EXPECT_EQ(toasts->showing(), "SLIDE_10");
    EXPECT_EQ(toasts->waiting(), 1u);
    EXPECT_FLOAT_EQ(toasts->toast->anchoredPosition.x, 24.0f) << "in place";

    engine_.Service<UiSystem>().LayoutNow();
    const glm::vec2 centre = toasts->toast->screenCenter();
    EXPECT_TRUE(centre.x > 0 && centre.y > 0 && centre.x < 640 && centre.y < 360) << "top-left quarter";
    if (Graphic* hit = engine_.Service<UiSystem>().Raycast(centre)) {
        for (const Transform* t = &hit->gameObject().transform(); t; t = t->parent())
            EXPECT_NE(&t->gameObject(), &toasts->gameObject()) << "a toast took the pointer";
    }

    Seconds(toasts->showSeconds + toasts->slideOutSeconds);
    EXPECT_EQ(toasts->showing(), "SLIDE_18");
    Seconds(toasts->slideInSeconds + toasts->showSeconds + toasts->slideOutSeconds);
    EXPECT_FALSE(Shown(*toasts));
}

// Names and descriptions come from the locale tables; without a text the id stands in for the name
// and an unlock shows no description (and a shorter toast).
TEST_F(Toasts, TextsComeFromTheLocaleTablesAndFallBackToTheId) {
    ASSERT_EQ(CurrentLocalization().AddTable("en", R"({"language.name": "English",
        "toast.unlocked": "Achievement unlocked", "toast.progress": "Achievement progress",
        "achievement.AIR_1260.name": "Spinner", "achievement.AIR_1260.description": "Spin around."})",
                                             "en.json"),
              "");
    Load("Park");
    Seconds(0.1);
    AchievementToasts* toasts = Only();
    ASSERT_NE(toasts, nullptr);
    const float fullHeight = toasts->toast->sizeDelta.y;
    struct Case {
        const char* id;
        std::string title, description;
    };
    for (const Case& c :
         {Case{"AIR_1260", "Spinner", "Spin around."}, Case{"AIR_900", "AIR_900", ""}}) {
        SCOPED_TRACE(c.id);
        stats().SetAchievement(c.id);
        Seconds(toasts->slideInSeconds);
        ASSERT_EQ(toasts->showing(), c.id);
        EXPECT_EQ(toasts->header->text, "Achievement unlocked");
        EXPECT_EQ(toasts->title->text, c.title);
        EXPECT_EQ(toasts->description->text, c.description);
        EXPECT_EQ(toasts->description->gameObject().activeSelf(), !c.description.empty());
        EXPECT_EQ(toasts->toast->sizeDelta.y, c.description.empty() ? toasts->compactHeight : fullHeight);
        EXPECT_TRUE(toasts->unlockedIcon->activeInHierarchy());
        EXPECT_FALSE(toasts->progressBar->activeInHierarchy());
        Seconds(toasts->showSeconds + toasts->slideOutSeconds);
    }
}

} // namespace
} // namespace kt
