// The main menu's achievements page over a stats.db written by the local service itself: one
// achievement unlocked, the rest locked, 37 crashes, a 19.46 m grind and its board score. The page is
// opened with the keyboard from the first page and closed with Cancel.
#include "TestEngine.h"

#include "engine/core/UserStatsReplies.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/LocalStatsService.h"
#include "engine/services/Localization.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/MenuHandler.h"
#include "game/presentation/achievements/AchievementCatalog.h"
#include "game/presentation/achievements/AchievementsPage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace kt {
namespace {

namespace fs = std::filesystem;

// Both openings of the stats folder pass this same declaration, read from the game's own
// achievements.json, so the ids and the board name used below have to match that file.
LocalStatsService::Declaration GameDeclaration() {
    return AchievementCatalog::Load(KICKTURN_CONTENT_DIR "/achievements.json", "achievements.json")
        .value()
        .Declaration();
}

class AchievementsPageTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folder,
        // and the removal below clears what an earlier run with the same id may have left.
        folder_ = fs::path(testing::TempDir()) / ("kickturn-achpage-" + std::to_string(getpid()));
        fs::remove_all(folder_);
        // The fixture: what a player's rides left in the file.
        {
            // The callback returns a constant, so nothing the service takes from it depends on
            // when the test runs. The block's end destroys this service before the folder is
            // opened a second time for the page.
            auto made = LocalStatsService::Open(folder_.string(), GameDeclaration(),
                                                [] { return int64_t{1767350000}; });
            made->SetInt("CRASHES", 37);
            made->SetFloat("GRIND", 19.46f);
            made->SetAchievement("SLIDE_10");
            ASSERT_TRUE(made->Store());
            // The board takes whole numbers, in hundredths of a metre: 1946 is shown as "19.46 m",
            // the same text as the GRIND stat, which is stored as a float in metres.
            made->UploadKeepBest(made->FindLeaderboard("Longest Boardslide"), 1946);
        }
        // This flag is static and outlives the engine, so it is cleared here before the menu loads
        // and again in TearDown, to keep one test's value out of the next.
        MenuHandler::ShowLS = false;
        engine_.Service<Renderer>().SetDrawableSize({1280, 720});
        // Installed before the scene loads, so that the menu's objects find the stored figures
        // from their first frame.
        engine_.Service<UserStatsReplies>().stats().Install(
            LocalStatsService::Open(folder_.string(), GameDeclaration()));
        ASSERT_TRUE(engine_.scenes().LoadNow("MainMenu").ok());
        // One second of game time, for the menu to settle before the test navigates it.
        Frames(60);
    }
    void TearDown() override {
        MenuHandler::ShowLS = false;
        // With an error code, remove_all reports a failed removal there instead of throwing out of
        // TearDown.
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine_.Frame(1.0 / 60.0);
    }
    GameObject* Find(const std::string& path) { return engine_.world().Find(path); }
    // A missing object gives a text such as "(no Achievements/List/AIR_360/Status)", so the failed
    // comparison names the path instead of dereferencing null.
    std::string TextAt(const std::string& path) {
        GameObject* object = Find(path);
        return object ? object->GetComponent<Text>()->text : "(no " + path + ")";
    }
    UiImage* ImageAt(const std::string& path) { return Find(path)->GetComponent<UiImage>(); }
    UiSystem& ui() { return engine_.Service<UiSystem>(); }

    static EngineOptions Options() {
        EngineOptions options = test::Options();
        options.contentDir = KICKTURN_CONTENT_DIR;
        return options;
    }

    fs::path folder_;
    Engine engine_{Options()};
};

TEST_F(AchievementsPageTest, ShowsWhatTheServiceKeptAndClosesWithCancel) {
    GameObject* page = Find("Achievements");
    ASSERT_NE(page, nullptr);
    ASSERT_FALSE(page->activeSelf());
    // Play, Settings, Achievements.
    ui().Navigate(0, -1);
    ui().Navigate(0, -1);
    ui().Submit();
    Frames(5);
    ASSERT_TRUE(page->activeSelf());
    EXPECT_FALSE(Find("Menu")->activeSelf());

    const std::string list = "Achievements/List/";
    EXPECT_EQ(TextAt(list + "SLIDE_10/Name"), "Long Slide");
    // Searching from position 0, rfind can match only at the start, so this is a prefix check that
    // leaves the rest of the date open.
    EXPECT_EQ(TextAt(list + "SLIDE_10/Status").rfind("Unlocked 20", 0), 0u)
        << TextAt(list + "SLIDE_10/Status");
    EXPECT_EQ(ImageAt(list + "SLIDE_10/Icon")->sprite, UiSprite::Star);
    EXPECT_EQ(TextAt(list + "AIR_360/Status"), "Locked");
    EXPECT_EQ(ImageAt(list + "AIR_360/Icon")->sprite, UiSprite::Lock);
    EXPECT_NE(ImageAt(list + "AIR_360")->color, ImageAt(list + "SLIDE_10")->color);
    // The crash count as progress: a bar instead of the status line.
    EXPECT_TRUE(Find(list + "LOOK_NOHANDS/Bar")->activeSelf());
    EXPECT_FALSE(Find(list + "LOOK_NOHANDS/Status")->activeSelf());
    // 37 crashes of the 100 needed fill 0.37 of the bar.
    EXPECT_FLOAT_EQ(ImageAt(list + "LOOK_NOHANDS/Bar/Fill")->fillAmount, 0.37f);
    EXPECT_EQ(TextAt(list + "LOOK_NOHANDS/Count"), "37 / 100");

    EXPECT_EQ(TextAt("Achievements/Stats/Summary/Text"), "1 of 12 unlocked");
    EXPECT_EQ(TextAt("Achievements/Stats/Crashes/Value"), "37");
    EXPECT_EQ(TextAt("Achievements/Stats/Longest Grind/Value"), "19.46 m");
    EXPECT_EQ(TextAt("Achievements/Stats/Boardslide Record/Value"), "19.46 m");

    // The figures follow the language while the page is shown.
    CurrentLocalization().SetCurrentLanguage("de");
    // One frame is enough for the open page to rewrite its texts; German uses a decimal comma.
    Frames(1);
    EXPECT_EQ(TextAt("Achievements/Stats/Longest Grind/Value"), "19,46 m");
    EXPECT_EQ(TextAt(list + "AIR_360/Status"), "Gesperrt");

    ui().Cancel();
    Frames(2);
    EXPECT_FALSE(page->activeSelf());
    EXPECT_TRUE(Find("Menu")->activeSelf());
}

} // namespace
} // namespace kt
