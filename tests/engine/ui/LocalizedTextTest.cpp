// A localised text follows the language while enabled, and catches up when enabled again; the
// game's hint bar fits every language.
#include "engine/ui/UiTestWorld.h"

#include "engine/scene/Template.h"
#include "engine/services/Localization.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/Text.h"

namespace kt {
namespace {

TEST(LocalizedText, ShowsItsKeyInTheCurrentLanguageAndFollowsChanges) {
    test::UiWorld world;
    Localization& loc = world.engine.Service<Localization>();
    ASSERT_EQ(loc.AddTable("en", R"({"play": "Play", "quit": "Quit"})", "en.json"), "");
    ASSERT_EQ(loc.AddTable("de", R"({"play": "Spielen"})", "de.json"), "");
    ASSERT_EQ(&CurrentLocalization(), &loc);

    GameObject& object = world.Element("Label")->gameObject();
    Text* text = object.AddComponent<Text>();
    auto* localized = object.AddComponent<LocalizedText>();
    localized->SetKey("play");
    EXPECT_EQ(text->text, "Play");

    loc.SetCurrentLanguage("de");
    EXPECT_EQ(text->text, "Spielen");
    localized->SetKey("quit");
    EXPECT_EQ(text->text, "Quit"); // no German text: the English one

    // Disabled it hears nothing; enabled again it shows the language of now.
    localized->SetKey("play");
    localized->SetEnabled(false);
    loc.SetCurrentLanguage("en");
    EXPECT_EQ(text->text, "Spielen");
    localized->SetEnabled(true);
    EXPECT_EQ(text->text, "Play");

    // A destroyed text leaves no listener behind.
    Destroy(&object);
    world.engine.RunFrames(1, 1.0 / 60);
    loc.SetCurrentLanguage("de");
}

// The game's hint bar in every language: each localised line fits inside its box, clear of the
// rounded corners (a translation that outgrows the box would run over the picture's edge).
TEST(LocalizedText, EveryLanguageOfTheHintBarFitsItsBox) {
    EngineOptions options;
    options.contentDir = KICKTURN_CONTENT_DIR;
    options.inMemorySettings = true;
    Engine engine(options);
    engine.Service<Renderer>().SetDrawableSize({1920, 1080});
    GameObject* hints = Instantiate(TemplateRef{"input_hints"});
    ASSERT_NE(hints, nullptr);
    Localization& loc = CurrentLocalization();
    const std::vector<LocalizedText*> lines = hints->GetComponentsInChildren<LocalizedText>(true);
    ASSERT_FALSE(lines.empty());
    for (LocalizedText* line : lines) {
        Text* text = line->gameObject().GetComponent<Text>();
        auto* box = line->transform().parent()->gameObject().GetComponent<RectTransform>();
        ASSERT_TRUE(text && box && box->anchorMin.x == box->anchorMax.x) << line->key;
        for (const std::string& code : loc.languageCodes()) {
            loc.SetCurrentLanguage(code);
            line->Refresh();
            EXPECT_LE(text->preferredWidth(), box->sizeDelta.x - 2 * 40) << code << " " << line->key;
        }
    }
    loc.SetCurrentLanguage("en");
}

} // namespace
} // namespace kt
