// A localised text follows the language while enabled, and catches up when enabled again.
#include "engine/ui/UiTestWorld.h"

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

} // namespace
} // namespace kt
