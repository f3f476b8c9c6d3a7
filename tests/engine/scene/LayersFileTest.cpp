// The layer list file: a bad one is refused with the file, the line and the entry named.
#include "engine/scene/JsonSource.h"
#include "engine/scene/Layers.h"

#include <gtest/gtest.h>

#include <string>

namespace kt {
namespace {

// Runs layer list texts through the two stages that can refuse them: JsonSource::Parse for syntax,
// then Layers::Parse for shape and names. The helper returns the message of whichever stage fails
// first, or an empty string when both accept, so a bad text that loads by mistake fails the exact
// comparison. The second test takes a good list through the same stages and looks names up in the
// result.
std::string Refusal(const std::string& text) {
    auto source = JsonSource::Parse(text, "layers.json");
    if (!source) return source.error().message;
    auto layers = Layers::Parse(source.value());
    return layers ? "" : layers.error().message;
}

TEST(LayersFile, BadFilesAreRefusedNamingTheLineAndTheEntry) {
    struct Case {
        const char* text;
        const char* message;
    };
    for (const Case& c : {
             Case{"[\"Default\"]", "layers.json:1: expected an object, got a list"},
             Case{"{\n\"names\": []}", "layers.json:2: unknown key 'names' (expected layers)"},
             Case{"{}", "layers.json:1: missing key 'layers'"},
             Case{"{\"layers\":\n \"Default\"}",
                  "layers.json:2: field 'layers': expected a list, got a string"},
             Case{"{\"layers\": [\"Default\",\n 3]}",
                  "layers.json:2: layer 1: expected a string, got a number"},
             Case{"{\"layers\": [\"Default\", \"Skate\",\n\"Skate\"]}",
                  "layers.json:2: layer 2: 'Skate' is listed twice"},
             Case{"{\"layers\": [\"Default\",\n\"Skate\"",
                  "layers.json:2: syntax error while parsing array - "
                  "unexpected end of input; expected ']'"},
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Refusal(c.text), c.message);
    }
    // Builds 33 names, L0 to L32, one past the limit. They all differ, so the check for repeated
    // names cannot be what refuses the list.
    std::string tooMany = "{\"layers\": [";
    for (int i = 0; i < 33; ++i)
        tooMany += (i ? ", \"L" : "\"L") + std::to_string(i) + "\"";
    EXPECT_EQ(Refusal(tooMany + "]}"), "layers.json:1: field 'layers': at most 32 layers, got 33");
}

TEST(LayersFile, ALayerIsNumberedByItsPlaceAndAnEmptyNameLeavesOneFree) {
    auto source = JsonSource::Parse(R"({"layers": ["Default", "", "Skate"]})", "layers.json");
    ASSERT_TRUE(source);
    auto layers = Layers::Parse(source.value());
    ASSERT_TRUE(layers) << layers.error().message;
    EXPECT_EQ(layers.value().NameToLayer("Skate"), 2);
    EXPECT_EQ(layers.value().NameToLayer(""), -1);
}

} // namespace
} // namespace kt
