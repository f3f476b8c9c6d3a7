// The end-to-end tests' pad script: events are read in frame order and bad ones are refused with the
// file, the line and the event named.
#include "app/game/PadScript.h"
#include "engine/scene/JsonSource.h"

#include <gtest/gtest.h>

#include <string>

namespace kt {
namespace {

// Runs both stages, JSON text to source and source to script, and returns the error of whichever
// fails first. That lets one table below hold syntax errors and bad events alike. "pad.json" is
// just the name shown in messages; no file is opened.
Result<PadScript> Parse(const std::string& text) {
    auto source = JsonSource::Parse(text, "pad.json");
    if (!source) return source.error();
    return PadScript::Parse(source.value());
}

TEST(PadScriptFile, EventsAreReadAndSortedByFrame) {
    // The events are given out of order, 50 before 30, so index 0 holding frame 30 shows the sort.
    // One is a button and one an axis, which covers both forms.
    auto script = Parse(R"({"events": [{"frame": 50, "axis": "leftx", "value": -0.8},
                                       {"frame": 30, "button": "a", "down": true}]})");
    ASSERT_TRUE(script) << script.error().message;
    ASSERT_EQ(script.value().events.size(), 2u);
    EXPECT_EQ(script.value().events[0].frame, 30);
    EXPECT_EQ(script.value().events[0].button, PadButton::A);
    EXPECT_TRUE(script.value().events[0].down);
    EXPECT_TRUE(script.value().events[1].isAxis);
    EXPECT_EQ(script.value().events[1].axis, PadAxis::LeftX);
    EXPECT_FLOAT_EQ(script.value().events[1].value, -0.8f);
}

TEST(PadScriptFile, BadEventsAreRefusedNamingTheLineAndTheEvent) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The cases go from the shape of the whole file to single fields. Out-of-range values sit just
    // past a limit, such as frame -1 where 0 is the lowest, or clearly beyond it, such as an axis
    // value of 2 where 1 is the highest.
    for (const Case& c : {
             Case{"[]", "pad.json:1: expected an object, got a list"},
             Case{"{\"event\": []}", "pad.json:1: unknown key 'event' (expected events)"},
             Case{"{}", "pad.json:1: missing key 'events'"},
             Case{"{\"events\": [\n{\"button\": \"a\", \"down\": true}]}",
                  "pad.json:2: event 0: missing key 'frame'"},
             Case{"{\"events\": [\n{\"frame\": \"1\", \"button\": \"a\", \"down\": true}]}",
                  "pad.json:2: event 0 field 'frame': expected a whole number, got a string"},
             Case{"{\"events\": [\n{\"frame\": -1, \"button\": \"a\", \"down\": true}]}",
                  "pad.json:2: event 0 field 'frame': -1 is outside 0 to 1000000000"},
             Case{"{\"events\": [\n{\"frame\": 1, \"button\": \"south\", \"down\": true}]}",
                  "pad.json:2: event 0 field 'button': unknown pad button 'south'"},
             Case{"{\"events\": [\n{\"frame\": 1, \"button\": \"a\"}]}",
                  "pad.json:2: event 0: missing key 'down'"},
             Case{"{\"events\": [\n{\"frame\": 1, \"axis\": \"leftx\", \"value\": 2}]}",
                  "pad.json:2: event 0 field 'value': 2 is outside -1 to 1"},
             Case{"{\"events\": [\n{\"frame\": 1, \"axis\": \"leftx\", \"down\": true}]}",
                  "pad.json:2: event 0: missing key 'value'"},
             Case{"{\"events\": [\n{\"frame\": 1}]}",
                  "pad.json:2: event 0: expected a \"button\" with \"down\" or an \"axis\" with \"value\""},
             Case{"{\"events\": [\n{\"frame\": 1, \"key\": \"a\"}]}",
                  "pad.json:2: event 0: unknown key 'key' (expected frame, button, down, axis, value)"},
             Case{"{\"events\": [\n{\"frame\": 1,}]}", "pad.json:2: syntax error while parsing object key - "
                                                       "unexpected '}'; expected string literal"},
         }) {
        SCOPED_TRACE(c.text);
        auto script = Parse(c.text);
        // Must stop the test here, because the next line reads an error that a successful result
        // does not have.
        ASSERT_FALSE(script);
        // Compares the full message, so rewording an error in the parser means changing the table
        // as well.
        EXPECT_EQ(script.error().message, c.message);
    }
}

} // namespace
} // namespace kt
