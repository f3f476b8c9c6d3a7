// Language tables: lookup with its fallbacks, the language list and its change event, the errors of
// tables that cannot be used, and the game's own tables.
#include "engine/services/Localization.h"

#include "engine/services/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kt {
namespace {

// Fills Localization objects from inline JSON through AddTable, or from a folder through
// LoadFolder, and checks lookups, notifications and refusals. AddTable answers with the problem as
// text, empty when the table was accepted; LoadFolder answers with a list of such problems. The
// helper insists on the empty answer, but its ASSERT leaves only the helper, so the calling test
// goes on after a failure. No Localization object is shared between tests.
void Add(Localization& loc, const std::string& code, const std::string& text) {
    ASSERT_EQ(loc.AddTable(code, text, code + ".json"), "");
}

TEST(Localization, GetFallsBackToEnglishThenToTheKey) {
    Localization loc;
    Add(loc, "en", R"({"play": "Play", "quit": "Quit", "only.en": "English only"})");
    Add(loc, "de", R"({"play": "Spielen", "quit": "Beenden", "only.de": "Nur Deutsch"})");
    struct Case {
        const char *language, *key, *expected;
    };
    // The fallback runs one way. German falls back to English for 'only.en', but English does not
    // look into German for 'only.de' and returns the key.
    const Case cases[] = {
        {"en", "play", "Play"},       {"de", "play", "Spielen"},    {"de", "only.en", "English only"},
        {"de", "missing", "missing"}, {"en", "only.de", "only.de"}, {"en", "", ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(loc.SetCurrentLanguage(c.language));
        EXPECT_EQ(loc.Get(c.key), c.expected) << c.language << " " << c.key;
    }
}

TEST(Localization, ListsEnglishFirstAndTellsListenersOfRealChangesOnly) {
    Localization loc;
    for (const char* code : {"pt-BR", "fr", "en", "de", "es"})
        Add(loc, code, "{}");
    // The tables were added in another order, so this one comes from the codes themselves: English
    // first, the rest sorted.
    EXPECT_EQ(loc.languageCodes(), (std::vector<std::string>{"en", "de", "es", "fr", "pt-BR"}));
    // English is current although nobody has chosen a language and it was the third table added.
    EXPECT_EQ(loc.currentLanguage(), "en");

    std::vector<std::string> heard;
    const uint64_t first = loc.Subscribe([&] { heard.push_back("1:" + loc.currentLanguage()); });
    // Declared before the listener because the lambda captures it by reference. Its value is set
    // when Subscribe returns, well before the first change calls the listener.
    uint64_t second = 0;
    second = loc.Subscribe([&] {
        heard.push_back("2:" + loc.currentLanguage());
        loc.Unsubscribe(second); // a listener may leave while it is called
    });
    EXPECT_TRUE(loc.SetCurrentLanguage("fr"));
    EXPECT_TRUE(loc.SetCurrentLanguage("fr")); // the same language: nobody is told
    {
        ScopedLogCapture capture;
        EXPECT_FALSE(loc.SetCurrentLanguage("xx"));
        EXPECT_TRUE(capture.sink().Contains("Language 'xx' has no table; the language stays 'fr'"));
    }
    EXPECT_EQ(loc.currentLanguage(), "fr");
    EXPECT_TRUE(loc.SetCurrentLanguage("de"));
    loc.Unsubscribe(first);
    EXPECT_TRUE(loc.SetCurrentLanguage("en"));
    // The change to 'fr' reaches both listeners in the order they subscribed. The second then
    // leaves, so 'de' reaches only the first, and by the change to 'en' nobody is left.
    EXPECT_EQ(heard, (std::vector<std::string>{"1:fr", "2:fr", "1:de"}));
}

TEST(Localization, ABrokenTableIsRefusedNamingFileLineAndProblem) {
    struct Case {
        const char* text;
        const char* message; // the start of it
    };
    const Case cases[] = {
        {"{\n  \"a\": \"A\",\n  \"b\": \"B\"\n  \"c\": \"C\"\n}", "de.json:4: "},
        {"{\n  \"a\": \"A\",\n  \"b\": 3\n}", "de.json:3: text 'b': expected a string, got a number"},
        {"{\n  \"a\": {\"x\": \"y\"}\n}", "de.json:2: text 'a': expected a string, got an object"},
        {"{\n  \"a\": [\"A\"]\n}", "de.json:2: text 'a': expected a string, got a list"},
        {"{\n  \"a\": \"A\",\n  \"b\": \"B\",\n  \"a\": \"again\"\n}", "de.json:4: text 'a' is given twice"},
        {"[\"A\"]", "de.json:1: expected an object of texts, got a list"},
        {"", "de.json:1: "},
        {"{\"a\": \"\xff\"}", "de.json:1: "},
    };
    for (const Case& c : cases) {
        Localization loc;
        const std::string message = loc.AddTable("de", c.text, "de.json");
        // rfind starting at position 0 can match only at the very start, so a result of 0 means
        // that the message begins with the expected text.
        EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
        // A refused table leaves nothing behind, even when good texts such as 'a' came before the
        // bad one.
        EXPECT_FALSE(loc.HasLanguage("de")) << c.text;
    }
}

TEST(Localization, AFolderLoadsItsGoodTablesAndReportsTheRest) {
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "kt_locales";
    // Files left by a run that was cut short would be loaded as tables too.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The stream is a temporary that is destroyed at the end of the statement, which writes out
    // and closes the file before LoadFolder reads it.
    std::ofstream(dir / "en.json") << R"({"play": "Play"})";
    std::ofstream(dir / "fr.json") << "{\n  \"play\": 1\n}";
    std::ofstream(dir / "de.json") << R"({"play": "Spielen"})";
    std::ofstream(dir / "notes.txt") << "not a table";

    Localization loc;
    ScopedLogCapture capture;
    const std::vector<std::string> problems = loc.LoadFolder(dir.string(), "locales");
    // The problem names the file by the second argument, 'locales', not by its path on disk.
    // notes.txt is passed over without a problem, and the bad French table does not keep the other
    // two from loading.
    ASSERT_EQ(problems,
              (std::vector<std::string>{"locales/fr.json:2: text 'play': expected a string, got a number"}));
    EXPECT_TRUE(capture.sink().Contains(problems.front()));
    EXPECT_EQ(loc.languageCodes(), (std::vector<std::string>{"en", "de"}));

    Localization none;
    const std::vector<std::string> missing = none.LoadFolder((dir / "absent").string(), "absent");
    ASSERT_EQ(missing.size(), 2u);
    // Lookups still work after a folder could not be read: with no text to be found, the key comes
    // back.
    EXPECT_EQ(none.Get("play"), "play");
    std::filesystem::remove_all(dir);
}

// The shipped tables: all five load, and each has every English text and nothing English lacks.
TEST(Localization, EveryShippedTableHasExactlyTheEnglishKeys) {
    Localization loc;
    const std::string folder = std::string(KICKTURN_CONTENT_DIR) + "/locales";
    EXPECT_TRUE(loc.LoadFolder(folder, "content/locales").empty());
    EXPECT_EQ(loc.languageCodes(), (std::vector<std::string>{"en", "de", "es", "fr", "pt-BR"}));
    const Localization::Table* english = loc.TableOf("en");
    ASSERT_NE(english, nullptr);
    // The two inner loops find opposite faults: the first a text that is absent or empty, the
    // second a key that English does not have. English is compared with itself as well, which
    // catches an empty English text.
    for (const std::string& code : loc.languageCodes()) {
        const Localization::Table* table = loc.TableOf(code);
        for (const auto& [key, text] : *english) {
            const auto it = table->find(key);
            // The order matters: the text may be read only once the key is known to be found.
            EXPECT_TRUE(it != table->end() && !it->second.empty()) << code << " lacks '" << key << "'";
        }
        for (const auto& [key, text] : *table)
            EXPECT_TRUE(english->count(key)) << code << " has '" << key << "', which English lacks";
    }
}

} // namespace
} // namespace kt
