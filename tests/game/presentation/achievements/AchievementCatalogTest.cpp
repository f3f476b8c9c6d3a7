// The achievements file: the game's own loads with every achievement in order and a text for each in
// every language; a broken file is refused with its place and problem.
#include "game/presentation/achievements/AchievementCatalog.h"

#include "engine/scene/JsonSource.h"
#include "engine/services/Localization.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kt {
namespace {

// Checks the achievements file from two sides: the shipped JSON must load whole, and small broken
// texts must be refused with a useful message. The first test loads the real file, compares its
// ids, one progress rule and the declaration meant for the statistics service, then looks up the
// text keys in each language table. The second sends each text through JsonSource for syntax and
// then AchievementCatalog for meaning, and matches the message of the stage that refuses it. The
// tests share no changing state, so either runs alone.
const std::string kContent = KICKTURN_CONTENT_DIR;

TEST(AchievementCatalog, TheGamesFileListsEveryAchievementInOrderWithItsTexts) {
    Result<AchievementCatalog> catalog =
        AchievementCatalog::Load(kContent + "/achievements.json", "content/achievements.json");
    // Stops the test on a failed load, because the lines below read value().
    ASSERT_TRUE(catalog) << catalog.error().message;
    std::vector<std::string> ids;
    for (const auto& a : catalog.value().achievements())
        ids.push_back(a.id);
    // The comparison goes by position, so adding, removing or moving an achievement in the file
    // fails here until this list follows.
    EXPECT_EQ(ids, (std::vector<std::string>{"AIR_360", "AIR_540", "AIR_720", "AIR_900", "AIR_1080",
                                             "AIR_1260", "NOMR_AIR_900", "NOMR_AIR_1080", "SLIDE_10",
                                             "SLIDE_18", "SLIDE_25", "LOOK_NOHANDS"}));
    const auto* noHands = catalog.value().FindAchievement("LOOK_NOHANDS");
    ASSERT_NE(noHands, nullptr);
    EXPECT_EQ(noHands->progressStatistic, "CRASHES");
    EXPECT_EQ(noHands->progressMax, 100);
    const auto declared = catalog.value().Declaration();
    // The size is asserted first because the next lines index both entries.
    ASSERT_EQ(declared.statistics.size(), 2u);
    EXPECT_EQ(declared.statistics[0].type, LocalStatsService::StatType::Int);   // CRASHES
    EXPECT_EQ(declared.statistics[1].type, LocalStatsService::StatType::Float); // GRIND
    EXPECT_EQ(declared.leaderboards, (std::vector<std::string>{"Longest Boardslide"}));

    // A text missing from a table would show its key on the page.
    Localization texts;
    ASSERT_TRUE(texts.LoadFolder(kContent + "/locales", "content/locales").empty());
    for (const std::string& code : texts.languageCodes()) {
        SCOPED_TRACE(code);
        const Localization::Table* table = texts.TableOf(code);
        for (const auto& a : catalog.value().achievements()) {
            // EXPECT lets the loop go on, so one run reports all missing keys, each with its
            // language code from the trace.
            EXPECT_TRUE(table->count(a.NameKey())) << a.NameKey();
            EXPECT_TRUE(table->count(a.DescriptionKey())) << a.DescriptionKey();
        }
    }
}

TEST(AchievementCatalog, ABrokenFileIsRefusedWithItsPlaceAndProblem) {
    struct Case {
        const char* name;
        std::string text;
        std::string message;
    };
    // Each file is the smallest that shows its problem; the statistics and board are shared.
    const std::string head = "{\"statistics\": [{\"name\": \"CRASHES\", \"type\": \"int\"}],\n"
                             " \"leaderboards\": [],\n"
                             " \"achievements\": [\n";
    const std::vector<Case> cases = {
        {"not json", "{\"statistics\": [\n  ,]}", "a.json:2: syntax error"},
        {"unknown key", "{\"statistics\": [], \"leaderboards\": [], \"achievements\": [],\n \"extra\": 1}",
         "a.json:2: unknown key 'extra'"},
        {"no achievements list", "{\"statistics\": [], \"leaderboards\": []}", "missing key 'achievements'"},
        {"empty list", "{\"statistics\": [], \"leaderboards\": [],\n \"achievements\": []}",
         "a.json:2: no achievements"},
        {"statistic type",
         "{\"statistics\": [\n {\"name\": \"GRIND\", \"type\": \"double\"}],"
         " \"leaderboards\": [], \"achievements\": []}",
         "a.json:2: statistic 'GRIND' field 'type': expected \"int\" or \"float\", got \"double\""},
        {"statistic twice",
         "{\"statistics\": [{\"name\": \"A\", \"type\": \"int\"},\n {\"name\": \"A\", \"type\": \"int\"}],"
         " \"leaderboards\": [], \"achievements\": []}",
         "a.json:2: statistic 1: 'A' is declared twice"},
        {"id twice", head + " {\"id\": \"AIR_360\", \"order\": 1},\n {\"id\": \"AIR_360\", \"order\": 2}]}",
         "a.json:5: achievement 1: 'AIR_360' is declared twice"},
        {"id with a dot", head + " {\"id\": \"AIR.360\", \"order\": 1}]}",
         "a.json:4: achievement 0: id 'AIR.360' may hold only letters, digits and underscores"},
        {"order twice", head + " {\"id\": \"A\", \"order\": 1},\n {\"id\": \"B\", \"order\": 1}]}",
         "a.json:5: achievement 'B' field 'order': order 1 is also that of 'A'"},
        {"order a string", head + " {\"id\": \"A\", \"order\": \"first\"}]}",
         "a.json:4: achievement 'A' field 'order': expected a whole number, got a string"},
        {"no order", head + " {\"id\": \"A\"}]}", "a.json:4: achievement 0: missing key 'order'"},
        {"progress of an undeclared statistic",
         head + " {\"id\": \"A\", \"order\": 1,\n  \"progress\": {\"statistic\": \"FALLS\", \"max\": 100}}]}",
         "a.json:5: achievement 'A' field 'progress.statistic': no statistic named 'FALLS' is declared"},
        {"progress maximum 0",
         head + " {\"id\": \"A\", \"order\": 1, \"progress\": {\"statistic\": \"CRASHES\",\n \"max\": 0}}]}",
         "a.json:5: achievement 'A' field 'progress.max': 0 is outside 1 to 1000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result<JsonSource> source = JsonSource::Parse(c.text, "a.json");
        // Text that is not JSON stops here, with no source to hand to the catalog. rfind with
        // position 0 tests for a prefix: place and problem must open the message, while more
        // detail may follow.
        if (!source) {
            EXPECT_EQ(source.error().message.rfind(c.message, 0), 0u) << source.error().message;
            continue;
        }
        Result<AchievementCatalog> catalog = AchievementCatalog::Parse(source.value());
        ASSERT_FALSE(catalog);
        // Searched anywhere in the message, since some cases, such as the missing list, expect
        // only the problem and no place.
        EXPECT_NE(catalog.error().message.find(c.message), std::string::npos) << catalog.error().message;
    }
}

} // namespace
} // namespace kt
