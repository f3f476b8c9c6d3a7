// Ride scripts: a bad one is refused before the ride, naming the file, the line, the segment and the
// field.
#include "app/ride/SimScript.h"
#include "engine/input/ActionMap.h"
#include "engine/scene/JsonSource.h"

#include <gtest/gtest.h>

#include <string>

namespace kt {
namespace {

// Each text goes through two stages in order: JsonSource::Parse reads the JSON, then
// ParseSimScript checks it against the actions. Whichever stage refuses it must give the expected
// message word for word, so a new key, a changed range or a reworded error has to be carried into
// the table too.
TEST(SimScriptFile, BadScriptsAreRefusedNamingTheLineAndTheSegment) {
    // One button and one axis are enough to tell a wrong kind from a wrong name: "Steer" under
    // hold is an axis, "Pump" under axes is a button, and "Kickflip" is neither.
    auto actions = ActionMap::Parse(R"({"actions": [{"name": "Pump", "kind": "button"},
                                                    {"name": "Steer", "kind": "axis"}]})",
                                    "actions.json");
    // The second stage below reads actions.value(), so the test cannot go on without it.
    ASSERT_TRUE(actions) << actions.error().message;
    struct Case {
        const char* text;
        // Indexes in messages count from 0, so "Shfit", the second of the keys, is keys[1], and
        // the second segment is segment 1.
        const char* message;
    };
    // Each element is spelled Case{...} because the loop deduces a std::initializer_list, which
    // needs one common type.
    for (const Case& c : {
             Case{"[]", "ride.json:1: expected an object, got a list"},
             Case{"{\"dt\": 0.02}", "ride.json:1: missing key 'segments'"},
             Case{"{\"segments\": [],\n \"speed\": 2}",
                  "ride.json:2: unknown key 'speed' (expected dt, settings, touch, controller, segments, replay)"},
             Case{"{\"touch\":\n 1, \"segments\": []}",
                  "ride.json:2: field 'touch': expected a bool, got a number"},
             Case{"{\"dt\":\n -0.02, \"segments\": []}",
                  "ride.json:2: field 'dt': -0.02 is outside 0 to 3600 s"},
             Case{"{\"settings\": {\"Hardcore\":\n [1]}, \"segments\": []}",
                  "ride.json:2: setting 'Hardcore': expected a number or a string, got a list"},
             Case{"{\"segments\":\n {}}", "ride.json:2: field 'segments': expected a list, got an object"},
             Case{"{\"segments\": [\n{\"ticks\": -1}]}",
                  "ride.json:2: segment 0 field 'ticks': -1 is outside 0 to 10000000 frames"},
             Case{"{\"segments\": [\n{\"ticks\": 1.5}]}",
                  "ride.json:2: segment 0 field 'ticks': expected a whole number, got 1.5"},
             Case{"{\"segments\": [{\"ticks\": 1},\n{\"ticks\": 1, \"hodl\": []}]}",
                  "ride.json:2: segment 1: unknown key 'hodl' (expected ticks, dt, hold, axes, pressed, "
                  "released, set, keys, click, navigate, submit, cancel, ui)"},
             Case{"{\"segments\": [\n{\"keys\": [\"P\", \"Shfit\"]}]}",
                  "ride.json:2: segment 0 field 'keys[1]': unknown key 'Shfit'"},
             Case{"{\"segments\": [\n{\"keys\": \"P\"}]}",
                  "ride.json:2: segment 0 field 'keys': expected a list, got a string"},
             Case{"{\"segments\": [\n{\"click\": 3}]}",
                  "ride.json:2: segment 0 field 'click': expected a string, got a number"},
             Case{"{\"segments\": [\n{\"click\": \"\"}]}",
                  "ride.json:2: segment 0 field 'click': expected an object path, got \"\""},
             Case{"{\"segments\": [\n{\"navigate\": \"north\"}]}",
                  "ride.json:2: segment 0 field 'navigate': expected up, down, left or right, got \"north\""},
             Case{"{\"segments\": [\n{\"ui\": [{\"submit\": true, \"cancel\": true}]}]}",
                  "ride.json:2: segment 0 field 'ui[0]': expected one of click, navigate, submit or cancel"},
             Case{"{\"segments\": [\n{\"ui\": [{\"submit\": true}, {\"navigate\": \"north\"}]}]}",
                  "ride.json:2: segment 0 field 'ui[1].navigate': expected up, down, left or right, got "
                  "\"north\""},
             Case{"{\"segments\": [\n{\"submit\": 1}]}",
                  "ride.json:2: segment 0 field 'submit': expected a bool, got a number"},
             Case{"{\"segments\": [\n{\"hold\": [\"Pump\", \"Kickflip\"]}]}",
                  "ride.json:2: segment 0 field 'hold[1]': unknown action 'Kickflip'"},
             Case{"{\"segments\": [\n{\"hold\": [\"Steer\"]}]}",
                  "ride.json:2: segment 0 field 'hold[0]': 'Steer' is an axis, not a button"},
             Case{"{\"segments\": [\n{\"pressed\": \"Pump\"}]}",
                  "ride.json:2: segment 0 field 'pressed': expected a list, got a string"},
             Case{"{\"segments\": [\n{\"axes\": {\"Steer\": 2}}]}",
                  "ride.json:2: segment 0 field 'axes.Steer': 2 is outside -1 to 1"},
             Case{"{\"segments\": [\n{\"axes\": {\"Pump\": 1}}]}",
                  "ride.json:2: segment 0 field 'axes.Pump': 'Pump' is a button, not an axis"},
             Case{"{\"segments\": [\n{\"set\": {\"Rider.pumpMaxSpeed\": 1}}]}",
                  "ride.json:2: segment 0 field 'set': expected \"Object/Component.field\", got "
                  "\"Rider.pumpMaxSpeed\""},
             Case{"{\"segments\": [\n{\"ticks\": 1}",
                  "ride.json:2: syntax error while parsing array - unexpected "
                  "end of input; expected ']'"},
         }) {
        // All cases share the assertions below, so the trace is what tells which text failed.
        SCOPED_TRACE(c.text);
        // The name is only the label that messages start with; the text itself comes from the
        // table.
        auto source = JsonSource::Parse(c.text, "ride.json");
        // Text that is not well-formed JSON ends here, as the last case does with its unclosed
        // list.
        if (!source) {
            EXPECT_EQ(source.error().message, c.message);
            // A failed source has no value to move into the second stage.
            continue;
        }
        auto script = ParseSimScript(std::move(source).value(), actions.value());
        // A script that was accepted has no error to compare, so this ends the test, while a wrong
        // message below lets the remaining cases run.
        ASSERT_FALSE(script);
        EXPECT_EQ(script.error().message, c.message);
    }
}

} // namespace
} // namespace kt
