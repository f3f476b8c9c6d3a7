// Bad park files (tests/data/parks): the Park component logs one error naming the file, the line and
// the piece, and builds nothing. Descriptions made in code are checked the same way.
#include "TestEngine.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/scene/JsonSource.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/Log.h"
#include "game/park/Park.h"
#include "game/park/ParkGenerator.h"

#include <gtest/gtest.h>

#include <string>

namespace kt {
namespace {

// A Park on a new object, woken with `description` already set, as the scene loader does it.
Park* MakePark(const std::string& description) {
    GameObject* object = GameObject::Create("Park");
    // Inactive while the component is added, so that it does not wake before its description is
    // set. Activating the object first would wake a park with an empty description.
    object->SetActive(false);
    auto* park = object->AddComponent<Park>();
    park->description = description;
    object->SetActive(true);
    return park;
}

TEST(ParkFiles, BadFileIsReportedWithItsLineAndPieceAndBuildsNothing) {
    struct Case {
        const char* park;
        const char* message; // the whole line logged, or its start when `prefixOnly`
        // Set where the rest of the line is the JSON parser's own wording, which this test does
        // not pin down.
        bool prefixOnly = false;
    };
    // The messages count pieces from 0 and put the piece's name in quotes before its type. A piece
    // without a name shows only number and type, as in "piece 0 (bank)". A field inside a nested
    // object is given by its path, as in 'kicker.height'.
    const Case cases[] = {
        {"bad_syntax", "data/parks/bad_syntax.json:4: syntax error", true},
        {"unknown_type",
         "data/parks/unknown_type.json:4: piece 1 'west' (quaterPipe) field 'type': unknown piece type "
         "'quaterPipe' (known: flat, bank, quarterPipe, halfPipe, bowl, rail, ledge, megaRamp, cone, bin, "
         "spine, hip, kidney)"},
        {"height_over_radius", "data/parks/height_over_radius.json:6: piece 1 'west' (quarterPipe) field "
                               "'height': must not exceed the radius 3, got 3.5"},
        {"negative_width",
         "data/parks/negative_width.json:4: piece 0 (bank) field 'width': must be more than 0, "
         "got -2"},
        {"missing_dimension",
         "data/parks/missing_dimension.json:5: piece 2 'main' (halfPipe): missing field 'flat'"},
        {"unknown_field", "data/parks/unknown_field.json:5: piece 0 'long' (rail): unknown field 'bnd'"},
        {"wrong_type",
         "data/parks/wrong_type.json:3: piece 0 'pool' (bowl) field 'radius': expected a number, got "
         "a string"},
        {"bad_nested",
         "data/parks/bad_nested.json:6: piece 0 'big' (megaRamp) field 'kicker.height': must be less "
         "than the kicker's radius 5, got 5"},
        {"bad_start", "data/parks/bad_start.json:7: start field 'piece': a cone is not a place to start"},
        {"missing", "data/parks/missing.json: cannot open the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.park);
        Engine engine(test::Options());
        // Starts after the engine is made, so the count below holds only what waking the park and
        // running a frame log.
        ScopedLogCapture log;
        Park* park = MakePark(c.park);
        // The park woke in MakePark. Running a frame as well means that an error repeated on
        // update would break the count of one.
        engine.Frame(0.02);
        ASSERT_EQ(log.entries().size(), 1u);
        EXPECT_EQ(log.entries()[0].level, LogLevel::Error);
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means the line begins with the message.
        if (c.prefixOnly)
            EXPECT_EQ(log.entries()[0].text.rfind(c.message, 0), 0u) << log.entries()[0].text;
        else
            EXPECT_EQ(log.entries()[0].text, c.message);
        // A refused file leaves the component alive but empty: no children, no start and no
        // surfaces. Code that uses a park must therefore expect a null riderStart().
        EXPECT_FALSE(park->isBuilt());
        EXPECT_EQ(park->transform().childCount(), 0u);
        EXPECT_EQ(park->riderStart(), nullptr);
        EXPECT_TRUE(park->geometry().surfaces.empty());
    }
}

// A scene whose park does not load is a scene that does not load: its load fails with the park's own
// error while it builds, and the scene before it stays as it was.
TEST(ParkFiles, SceneWhoseParkDoesNotLoadIsNotLoaded) {
    Engine engine(test::Options());
    // Gives the failed load a scene to fall back on. Its "Sign" is looked up at the end to show
    // that it survived.
    ASSERT_TRUE(engine.scenes().LoadNow("load_base").ok());
    ScopedLogCapture log;
    const Status loaded = engine.scenes().LoadNow("bad_park");
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error().message,
              "data/parks/unknown_type.json:4: piece 1 'west' (quaterPipe) field 'type': unknown piece type "
              "'quaterPipe' (known: flat, bank, quarterPipe, halfPipe, bowl, rail, ledge, megaRamp, cone, "
              "bin, spine, hip, kidney)");
    // The error comes back in the status and is not logged as well, unlike that of a park woken on
    // its own, which has no caller to tell.
    EXPECT_TRUE(log.entries().empty());
    // Neither object may be found, or the failed load would have left part of itself in the world.
    EXPECT_EQ(engine.world().Find("Crowd"), nullptr);
    EXPECT_EQ(engine.world().Find("Park"), nullptr);
    EXPECT_NE(engine.world().Find("Sign"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "load_base");
}

TEST(ParkFiles, DescriptionFromCodeIsCheckedBeforeBuilding) {
    // The radius is fixed at 2 m and the deck at 1 m, so a height of 1.5 fits and 2.5 is over the
    // radius.
    const auto quarterPipe = [](float height, float width) {
        ParkDescription park;
        park.pieces.push_back({"ramp", {0, 0, 0}, 0.0f, QuarterPipePiece{2.0f, height, width, 1.0f}});
        return park;
    };
    struct Case {
        ParkDescription park;
        const char* error; // empty: it builds
    };
    ParkDescription badStart = quarterPipe(1.5f, 4.0f);
    // The start is optional and unset by default, so it needs a value before its piece can be
    // assigned.
    badStart.start = ParkStart{};
    // The park has one piece, so 0 is the only valid number and 3 is refused with "below 1".
    badStart.start->piece = 3;
    const Case cases[] = {
        {quarterPipe(1.5f, 4.0f), ""},
        {quarterPipe(2.5f, 4.0f),
         "park: piece 0 'ramp' (quarterPipe) field 'height': must not exceed the radius 2, "
         "got 2.5"},
        {quarterPipe(1.5f, 0.0f),
         "park: piece 0 'ramp' (quarterPipe) field 'width': must be more than 0, got 0"},
        {badStart, "park: start field 'piece': expected a piece number below 1, got 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        Engine engine(test::Options());
        ScopedLogCapture log;
        // This object is active from the beginning, so the park gets no description and the
        // geometry comes from the explicit Build call.
        auto* park = GameObject::Create("Park")->AddComponent<Park>();
        const Status built = park->Build(c.park);
        // An empty expected text stands for success, so one comparison covers both outcomes.
        EXPECT_EQ(built.ok(), std::string(c.error).empty());
        EXPECT_EQ(park->isBuilt(), built.ok());
        if (built.ok()) {
            // An empty log here also shows that adding a park without a description is not
            // reported as an error.
            EXPECT_TRUE(log.entries().empty());
            EXPECT_GT(park->transform().childCount(), 0u);
        } else {
            EXPECT_EQ(built.error().message, c.error);
            // A failing Build both returns the error and logs it once, in the same words, so a
            // caller that logs the status again would double it.
            ASSERT_EQ(log.entries().size(), 1u);
            EXPECT_EQ(log.entries()[0].text, c.error);
            EXPECT_EQ(park->transform().childCount(), 0u);
        }
    }
}

TEST(ParkFiles, DecorationFieldsAreReadAndBadOnesNamed) {
    // A one-piece park with `extra` added to the piece and `top` to the file.
    const auto parse = [](const std::string& extra, const std::string& top) {
        // `extra` lands inside the piece, after its size, and `top` after the closed list of
        // pieces. Each is empty or starts with a comma, or the text would not parse.
        const std::string text =
            R"({"pieces": [{"type": "flat", "name": "ground", "size": [10, 10])" + extra + "}]" + top + "}";
        auto source = JsonSource::Parse(text, "deco.json");
        EXPECT_TRUE(source.ok());
        return ParkDescription::Parse(source.value());
    };
    {
        auto park = parse(
            R"(, "finish": "wood")",
            R"(, "surroundings": {"ground": "asphalt", "fence": false, "wall": false, "benches": 0, "trees": 64})");
        ASSERT_TRUE(park.ok()) << park.error().message;
        EXPECT_EQ(park.value().pieces[0].finish, ParkFinish::Wood);
        const ParkSurroundings& s = park.value().surroundings;
        EXPECT_EQ(s.ground, ParkSurroundings::Ground::Asphalt);
        EXPECT_FALSE(s.fence);
        EXPECT_FALSE(s.wall);
        // The counts of 0 benches and 64 trees sit on the ends of their ranges, which are
        // included: 65 trees are refused below.
        EXPECT_EQ(s.benches, 0);
        EXPECT_EQ(s.trees, 64);
    }
    {
        auto park = parse("", "");
        ASSERT_TRUE(park.ok());
        EXPECT_EQ(park.value().pieces[0].finish, ParkFinish::Default);
        // Compared with a default-made struct and not a number, so the default can change without
        // touching this test.
        EXPECT_EQ(park.value().surroundings.trees, ParkSurroundings{}.trees);
    }
    struct Case {
        const char *extra, *top, *message;
    };
    // The cases cover a word outside the allowed set, a wrong type, a count out of range, a
    // fraction where a whole number is needed, and an unknown field. An unknown field is an error,
    // so a misspelt name cannot pass unnoticed.
    for (const Case& c : {
             Case{R"(, "finish": "marble")", "",
                  "deco.json:1: piece 0 'ground' (flat) field 'finish': expected one of \"concrete\", "
                  "\"wood\", "
                  "\"metal\", got \"marble\""},
             Case{R"(, "finish": 2)", "",
                  "deco.json:1: piece 0 'ground' (flat) field 'finish': expected a string, got a number"},
             Case{"", R"(, "surroundings": {"trees": 65})",
                  "deco.json:1: surroundings field 'trees': 65 is outside 0 to 64"},
             Case{"", R"(, "surroundings": {"benches": 1.5})",
                  "deco.json:1: surroundings field 'benches': expected a whole number, got 1.5"},
             Case{"", R"(, "surroundings": {"fence": "yes"})",
                  "deco.json:1: surroundings field 'fence': expected a bool, got a string"},
             Case{"", R"(, "surroundings": {"lake": true})",
                  "deco.json:1: surroundings: unknown field 'lake'"},
             Case{"", R"(, "surroundings": [])", "deco.json:1: surroundings: expected an object, got a list"},
         }) {
        SCOPED_TRACE(c.message);
        auto park = parse(c.extra, c.top);
        ASSERT_FALSE(park.ok());
        EXPECT_EQ(park.error().message, c.message);
    }

    // Made in code, the counts are checked too.
    ParkDescription park;
    park.pieces.push_back({"ground", {0, 0, 0}, 0.0f, FlatPiece{{10, 10}, {}}});
    // This value never passes through the JSON reader, so the range has to be checked by Validate
    // itself.
    park.surroundings.benches = -1;
    const Status valid = park.Validate();
    ASSERT_FALSE(valid.ok());
    // With no file behind the description, the message starts with "park:" in place of a file name
    // and line.
    EXPECT_EQ(valid.error().message, "park: surroundings field 'benches': -1 is outside 0 to 32");
}

} // namespace
} // namespace kt

namespace kt {
namespace {

TEST(ParkFiles, EveryKindOfBadValueIsNamedInTheSharedWords) {
    struct Case {
        const char *text, *message;
    };
    for (const Case& c : {
             Case{"[]", "park.json:1: expected an object, got a list"},
             Case{"{\"start\": {}}", "park.json:1: missing field 'pieces'"},
             Case{"{\"pieces\":\n {}}", "park.json:2: field 'pieces': expected a list, got an object"},
             Case{"{\"pieces\": [\n{\"type\": \"bank\", \"angle\": 20, \"length\": 4}]}",
                  "park.json:2: piece 0 (bank): missing field 'width'"},
             Case{"{\"pieces\": [{\"type\": \"bank\", \"angle\": 20, \"length\": 4,\n\"width\": \"wide\"}]}",
                  "park.json:2: piece 0 (bank) field 'width': expected a number, got a string"},
             Case{"{\"pieces\": [{\"type\": \"bank\", \"angle\": 20, \"length\": 4,\n\"width\": 1e39}]}",
                  "park.json:2: piece 0 (bank) field 'width': 1e+39 is too large for a float"},
             Case{"{\"pieces\": [{\"type\": \"flat\", \"size\":\n[10]}]}",
                  "park.json:2: piece 0 (flat) field 'size': expected a list of 2 numbers, got a list of 1"},
             Case{"{\"pieces\": [{\"type\": \"flat\", \"size\": [10, 10],\n\"colour\": 1}]}",
                  "park.json:2: piece 0 (flat): unknown field 'colour'"},
             Case{"{\"pieces\": [{\"type\": \"flat\", \"size\": [10, 10]}],\n\"surroundings\": {\"trees\": "
                  "-1}}",
                  "park.json:2: surroundings field 'trees': -1 is outside 0 to 64"},
             Case{"{\"pieces\": [{\"type\": \"spine\", \"radius\": 2, \"height\": 1.5, \"width\": "
                  "4,\n\"top\": "
                  "0.05}]}",
                  "park.json:2: piece 0 (spine) field 'top': must be at least 0.1, got 0.05"},
             Case{"{\"pieces\": [\n{\"type\": \"flat\" \"size\": [10, 10]}]}",
                  "park.json:2: syntax error while parsing object - unexpected string literal; expected '}'"},
         }) {
        SCOPED_TRACE(c.text);
        auto source = JsonSource::Parse(c.text, "park.json");
        // Text that is not JSON, like the last case with its missing comma, fails here already.
        // There is then no value to read a description from, so the message is checked and the
        // loop moves on.
        if (!source) {
            EXPECT_EQ(source.error().message, c.message);
            continue;
        }
        auto park = ParkDescription::Parse(source.value());
        // Text that got this far is valid JSON, so it must be refused as a description. The
        // assertion guards the read of the error below.
        ASSERT_FALSE(park.ok());
        EXPECT_EQ(park.error().message, c.message);
    }
}

} // namespace
} // namespace kt
