// Ride scripts: a bad one is refused before the ride, naming the file, the line, the segment and the
// field.
#include "app/ride/SimScript.h"
#include "engine/input/ActionMap.h"
#include "engine/scene/JsonSource.h"

#include <gtest/gtest.h>

#include <string>

namespace kt {
namespace {

#define CLOCKS                                                                                               \
    "{\"time\": 7.95, \"unscaledTime\": 7.95, \"realtime\": 7.95, \"fixedTime\": 7.94, "                     \
    "\"accumulator\": 0.01, \"timeScale\": 1, \"fixedDeltaTime\": 0.02, \"maximumDeltaTime\": 0.1, "         \
    "\"frameCount\": 477, \"fixedStepCount\": 397}"

TEST(SimScriptFile, BadScriptsAreRefusedNamingTheLineAndTheSegment) {
    auto actions = ActionMap::Parse(R"({"actions": [{"name": "Pump", "kind": "button"},
                                                    {"name": "Steer", "kind": "axis"}]})",
                                    "actions.json");
    ASSERT_TRUE(actions) << actions.error().message;
    struct Case {
        const char* text;
        const char* message;
    };
    for (const Case& c : {
             Case{"[]", "ride.json:1: expected an object, got a list"},
             Case{"{\"dt\": 0.02}", "ride.json:1: missing key 'segments'"},
             Case{"{\"segments\": [],\n \"speed\": 2}", "ride.json:2: unknown key 'speed' (expected dt, "
                                                        "settings, touch, controller, segments, replay)"},
             Case{"{\"segments\": [], \"replay\":\n {\"attempt\": -1}}",
                  "ride.json:2: field 'replay.attempt': expected 0 or more, got -1"},
             Case{"{\"segments\": [], \"replay\": {\"start\":\n {\"clocks\": {}, \"random\": []}}}",
                  "ride.json:2: field 'replay.start.clocks': missing key 'time'"},
             Case{"{\"segments\": [], \"replay\": {\"start\": {\"clocks\": " CLOCKS ",\n \"random\": "
                  "[\"0\", \"1\", \"2\", \"3\"]}}}",
                  "ride.json:2: field 'replay.start.random[0]': expected 16 hex digits, got \"0\""},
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
        SCOPED_TRACE(c.text);
        auto source = JsonSource::Parse(c.text, "ride.json");
        if (!source) {
            EXPECT_EQ(source.error().message, c.message);
            continue;
        }
        auto script = ParseSimScript(std::move(source).value(), actions.value());
        ASSERT_FALSE(script);
        EXPECT_EQ(script.error().message, c.message);
    }
}

// A kept attempt's stamp: read whole, its start exact to the bit, keys it does not know passed over.
TEST(SimScriptFile, AKeptAttemptsReplayObjectIsRead) {
    auto actions = ActionMap::Parse(R"({"actions": []})", "actions.json");
    ASSERT_TRUE(actions) << actions.error().message;
    auto source = JsonSource::Parse(
        "{\"replay\": {\"scene\": \"Park\", \"rules\": 1, \"content\": \"00ff00ff00ff00ff\", "
        "\"attempt\": 12, \"completed\": true, \"frames\": 981, \"seconds\": 16.01666666666661, "
        "\"viewer\": {\"camera\": 2}, \"start\": {\"clocks\": " CLOCKS
        ", \"random\": [\"6ac902b171b66b7b\", \"7d74ed42b19b6c9f\", \"969edbb321998f94\", "
        "\"e0535c1487f60fdd\"]}}, \"segments\": []}",
        "ride.json");
    ASSERT_TRUE(source);
    auto script = ParseSimScript(std::move(source).value(), actions.value());
    ASSERT_TRUE(script) << script.error().message;
    ASSERT_TRUE(script.value().replay);
    const SimReplay& replay = *script.value().replay;
    EXPECT_EQ(replay.scene, "Park");
    EXPECT_EQ(replay.content, "00ff00ff00ff00ff");
    EXPECT_EQ(replay.attempt, 12);
    EXPECT_TRUE(replay.completed);
    EXPECT_EQ(replay.frames, 981);
    EXPECT_EQ(replay.seconds, 16.01666666666661);
    ASSERT_TRUE(replay.start);
    EXPECT_EQ(replay.start->clocks.accumulator, 0.01);
    EXPECT_EQ(replay.start->clocks.frameCount, 477);
    EXPECT_EQ(replay.start->random[0], 0x6ac902b171b66b7bULL);
    EXPECT_EQ(replay.start->random[3], 0xe0535c1487f60fddULL);
}

} // namespace
} // namespace kt
