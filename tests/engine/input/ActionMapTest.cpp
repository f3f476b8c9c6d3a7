// The action map from data: refusals that name the place and the problem, the shipped default map, and
// the device names matching SDL's.
#include "TestEngine.h"

#include "engine/input/ActionMap.h"
#include "engine/input/InputSystem.h"
#include "engine/services/Log.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace kt {
namespace {

// Appends the relative path to the directory KICKTURN_TEST_DATA expands to. The result only opens
// the file; callers pass a second, shorter name such as data/input/bad_syntax.json, which is what
// messages print, so the expected texts do not depend on where the sources lie.
std::string TestData(const std::string& relative) { return std::string(KICKTURN_TEST_DATA) + "/" + relative; }

// Parse must fail on every text in the table, and its message must match to the letter: the file
// name passed in, the line, the place and the problem. Rewording a message in the loader means
// changing its rows here.
TEST(ActionMap, BadEntriesAreRefusedWithFileLineAndEntry) {
    // The object is left open after the comma, so a case appends one section and the closing
    // brace. One button and one axis are declared, which lets a case bind an element to an action
    // of the wrong kind.
    const std::string actions =
        R"({"actions": [{"name": "Pump", "kind": "button"}, {"name": "Steer", "kind": "axis"}], )";
    struct Case {
        std::string text;
        std::string message;
    };
    // An action is named by its index until its name is known ("action 0"), then by name. A number
    // can fail in two ways: -3 is outside the field's range, while 1e39 fits a double but exceeds
    // the largest float, about 3.4e38, and has a message of its own.
    const Case cases[] = {
        {actions + R"("keyboard": [{"action": "Pump", "key": "Spcae"}]})",
         "inline.json:1: keyboard binding for 'Pump': unknown key 'Spcae'"},
        {actions + R"("keyboard": [{"action": "Jump", "key": "Space"}]})",
         "inline.json:1: keyboard binding: unknown action 'Jump'"},
        {actions + R"("keyboard": [{"action": "Steer", "key": "D"}]})",
         "inline.json:1: keyboard binding for 'Steer': 'Steer' is an axis; bind an axis, or a pair of "
         "buttons as "
         "'negative' and 'positive'"},
        {actions + R"("keyboard": [{"action": "Pump", "negative": "A", "positive": "D"}]})",
         "inline.json:1: keyboard binding for 'Pump': 'Pump' is a button; a pair of buttons drives only an "
         "axis"},
        {actions + R"("joystick": [{"action": "Pump", "axis": "righty"}]})",
         "inline.json:1: joystick binding for 'Pump': 'Pump' is a button; an axis drives it only with a "
         "'direction'"},
        {actions + R"("joystick": [{"action": "Pump", "button": "south"}]})",
         "inline.json:1: joystick binding for 'Pump': unknown joystick button 'south'"},
        {actions + R"("joystick": [{"action": "Steer", "axis": "leftz"}]})",
         "inline.json:1: joystick binding for 'Steer': unknown joystick axis 'leftz'"},
        {actions + R"("mouse": [{"action": "Pump", "button": "wheel"}]})",
         "inline.json:1: mouse binding for 'Pump': unknown mouse button 'wheel' (left, middle, right, x1, "
         "x2)"},
        {actions + R"("custom": [{"action": "Pump", "stick": "TrickStick", "direction": "north"}]})",
         "inline.json:1: custom binding for 'Pump' field 'direction': expected \"up\", \"down\", \"left\" or "
         "\"right\", got \"north\""},
        {actions + R"("custom": [{"action": "Steer", "stick": "TrickStick"}]})",
         "inline.json:1: custom binding for 'Steer': a stick drives an axis through its 'component', \"x\" "
         "or \"y\""},
        {actions + R"("keyboard": [{"action": "Pump", "key": "Space", "hold": true}]})",
         "inline.json:1: keyboard binding for 'Pump' field 'hold': unknown field"},
        {actions + R"("gamepad": []})",
         "inline.json:1: unknown section 'gamepad' (actions, keyboard, mouse, joystick, custom)"},
        {R"({"actions": [{"name": "Pump", "kind": "trigger"}]})",
         "inline.json:1: action 'Pump' field 'kind': expected \"button\" or \"axis\", got \"trigger\""},
        {R"({"actions": [{"name": "Pump", "kind": "button"}, {"name": "Pump", "kind": "axis"}]})",
         "inline.json:1: action 'Pump': declared twice"},
        {R"({"actions": [{"name": "Pump", "kind": "button", "deadZone": 0.1}]})",
         "inline.json:1: action 'Pump' field 'deadZone': applies to axes only"},
        // Each value's type, presence and range, in the words of every other loader.
        {"{\"actions\": [\n{\"kind\": \"button\"}]}", "inline.json:2: action 0: missing key 'name'"},
        {"{\"actions\": [\n{\"name\": 3, \"kind\": \"button\"}]}",
         "inline.json:2: action 0 field 'name': expected a name, got a number"},
        {"{\"actions\": [\n{\"name\": \"\", \"kind\": \"button\"}]}",
         "inline.json:2: action 0 field 'name': expected a name, got an empty string"},
        {"{\"actions\": [{\"name\": \"Steer\", \"kind\": \"axis\",\n\"sensitivity\": \"fast\"}]}",
         "inline.json:2: action 'Steer' field 'sensitivity': expected a number, got a string"},
        {"{\"actions\": [{\"name\": \"Steer\", \"kind\": \"axis\",\n\"gravity\": -3}]}",
         "inline.json:2: action 'Steer' field 'gravity': -3 is outside 0 to 1000000 per second"},
        {"{\"actions\": [{\"name\": \"Steer\", \"kind\": \"axis\",\n\"snap\": 1}]}",
         "inline.json:2: action 'Steer' field 'snap': expected a bool, got a number"},
        {"{\"actions\": [{\"name\": \"Steer\", \"kind\": \"axis\",\n\"deadZone\": 1e39}]}",
         "inline.json:2: action 'Steer' field 'deadZone': 1e+39 is too large for a float"},
        {actions + "\n\"keyboard\": {}}",
         "inline.json:2: section 'keyboard': expected a list, got an object"},
        {actions + "\"keyboard\": [\n{\"key\": \"Space\"}]}",
         "inline.json:2: keyboard binding: missing key 'action'"},
        // What each form of binding takes besides its element, by the kind of its action.
        {actions +
             R"("joystick": [{"action": "Steer", "negative": "a", "positive": "b", "direction": "positive"}]})",
         "inline.json:1: joystick binding for 'Steer': 'direction' does not apply to a pair of buttons"},
        {actions + R"("joystick": [{"action": "Steer", "negative": "a"}]})",
         "inline.json:1: joystick binding for 'Steer': a pair needs both 'negative' and 'positive'"},
        {actions + R"("joystick": [{"action": "Steer", "axis": "leftx", "threshold": 0.5}]})",
         "inline.json:1: joystick binding for 'Steer': 'threshold' does not apply to an axis driving an "
         "axis"},
        {actions +
             R"("custom": [{"action": "Pump", "axis": "Pump", "direction": "positive", "component": "x"}]})",
         "inline.json:1: custom binding for 'Pump': 'component' does not apply to an axis driving a button"},
        {actions + R"("custom": [{"action": "Pump", "stick": "S", "direction": "up", "component": "x"}]})",
         "inline.json:1: custom binding for 'Pump': 'component' does not apply to a stick driving a button"},
        {actions + R"("custom": [{"action": "Pump", "stick": "S"}]})",
         "inline.json:1: custom binding for 'Pump': 'Pump' is a button; a stick drives it only with a "
         "'direction'"},
        {actions +
             R"("joystick": [{"action": "Pump", "axis": "lefty", "direction": "negative", "threshold": 1.5}]})",
         "inline.json:1: joystick binding for 'Pump' field 'threshold': 1.5 is outside 0 to 1 (neither "
         "included)"},
        {actions + R"("joystick": [{"action": "Pump", "button": "a", "axis": "leftx"}]})",
         "inline.json:1: joystick binding for 'Pump': expected one of 'button', 'axis' or a pair 'negative' "
         "and "
         "'positive'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Result<ActionMap> map = ActionMap::Parse(c.text, "inline.json");
        // Ends the test if a text parses, since the next line needs a failed result to read the
        // error from.
        ASSERT_FALSE(map.ok());
        EXPECT_EQ(map.error().message, c.message);
    }

    // A syntax error leaves no entries to judge one by one, so the load gives a single message:
    // the line where parsing stopped and what the parser expected there.
    const Result<ActionMap> syntax =
        ActionMap::Load(TestData("input/bad_syntax.json"), "data/input/bad_syntax.json");
    ASSERT_FALSE(syntax.ok());
    EXPECT_EQ(
        syntax.error().message,
        "data/input/bad_syntax.json:7: syntax error while parsing array - unexpected '{'; expected ']'");
}

// The running layer logs every bad entry and keeps the sound ones; nothing throws, nothing is lost but
// the bad entries.
TEST(ActionMap, TheLayerRunsWithTheBindingsThatLoaded) {
    Engine engine(test::Options());
    InputSystem& input = engine.Service<InputSystem>();
    // Must exist before the load, or the entries logged during it would be missed.
    ScopedLogCapture log;
    const Status loaded =
        input.LoadActionMap(TestData("input/partly_bad.json"), "data/input/partly_bad.json");
    ASSERT_FALSE(loaded.ok());

    std::vector<std::string> errors;
    // Only errors are compared; entries of other levels do not affect the test.
    for (const auto& entry : log.entries())
        if (entry.level == LogLevel::Error) errors.push_back(entry.text);
    const std::vector<std::string> expected = {
        "data/input/partly_bad.json:4: action 'Steer' field 'deadZone': 1.5 is outside 0 up to (not "
        "including) 1",
        "data/input/partly_bad.json:7: keyboard binding for 'Pump': unknown key 'Spacebar'",
        "data/input/partly_bad.json:9: keyboard binding: unknown action 'Jump'",
        "data/input/partly_bad.json:10: keyboard binding for 'Steer': 'Steer' is an axis; bind an axis, or a "
        "pair of "
        "buttons as 'negative' and 'positive'",
    };
    EXPECT_EQ(errors, expected);
    // The returned status carries just the first message; the full list is in the log.
    EXPECT_EQ(loaded.error().message, expected.front());

    Player& player = input.GetPlayer("Default");
    // Both keys belong to entries of the file that did load. The presses are injected before the
    // frame because that frame's update is what turns them into the player's state.
    input.InjectKey(Key::Return, true);
    input.InjectKey(Key::Right, true);
    engine.Frame(0.02);
    EXPECT_TRUE(player.GetButtonDown("Pump"));
    EXPECT_EQ(player.GetAxisRaw("Steer"), 1.0f);
    EXPECT_FALSE(player.GetButton("Jump"));
}

// Holds the shipped map to a fixed table of actions and kinds, then asks for a key and a pad
// binding for each, and last looks for keys that clash. A new action in the JSON needs a row in
// the table and bindings on both devices.
TEST(ActionMap, TheDefaultMapBindsEveryActionWithoutSharedOrDeveloperKeys) {
    const Result<ActionMap> loaded =
        ActionMap::Load(std::string(KICKTURN_CONTENT_DIR) + "/input/actions.json");
    ASSERT_TRUE(loaded.ok()) << loaded.error().message;
    const ActionMap& map = loaded.value();

    struct Action {
        const char* name;
        ActionKind kind;
    };
    const Action vocabulary[] = {
        {"Drop In", ActionKind::Button},         {"Pump", ActionKind::Button},
        {"Grind", ActionKind::Button},           {"Trick Up", ActionKind::Button},
        {"Trick Down", ActionKind::Button},      {"Trick Left", ActionKind::Button},
        {"Trick Right", ActionKind::Button},     {"Transfer", ActionKind::Button},
        {"Reset", ActionKind::Button},           {"Back To Menu", ActionKind::Button},
        {"Next Character", ActionKind::Button},  {"Menu Apply", ActionKind::Button},
        {"Toggle Settings", ActionKind::Button}, {"Steer", ActionKind::Axis},
    };
    // Equal counts, together with a hit for each name below, mean that the map holds these 14
    // actions and nothing more; the lookups alone would miss an extra one.
    EXPECT_EQ(map.actions().size(), std::size(vocabulary));
    for (const Action& a : vocabulary) {
        SCOPED_TRACE(a.name);
        const ActionDefinition* definition = map.Find(a.name);
        // The definition is dereferenced next, so a missing action has to end the test here.
        ASSERT_NE(definition, nullptr);
        EXPECT_EQ(definition->kind, a.kind);
        std::set<ControllerType> devices;
        // Bindings refer to their action by its index in actions(), so the name is turned into
        // that index to compare. How many bindings a device has does not matter, only that it has
        // one.
        for (const Binding& b : map.bindings())
            if (b.action == map.IndexOf(a.name)) devices.insert(b.element.controllerType());
        EXPECT_TRUE(devices.count(ControllerType::Keyboard)) << "no key";
        EXPECT_TRUE(devices.count(ControllerType::Joystick)) << "no pad binding";
    }

    // Turns the bindings around, from key name to the actions it drives. With a set, two bindings
    // of one key to the same action count once, so only different actions count as sharing.
    std::map<std::string, std::set<std::string>> actionsOfKey;
    for (const Binding& b : map.bindings()) {
        const std::string& action = map.actions()[static_cast<size_t>(b.action)].name;
        // A pair of buttons keeps one of its elements in the optional negative, so both are
        // visited: were A and D a pair for Steer, both keys would be entered under Steer. Without
        // a pair the pointer is null and skipped. The kind is tested before the cast because code
        // is read as a Key only for key elements.
        for (const Element* e : {&b.element, b.negative ? &*b.negative : nullptr})
            if (e && e->kind == ElementKind::Key)
                actionsOfKey[std::string(KeyName(static_cast<Key>(e->code)))].insert(action);
    }
    for (const auto& [key, actions] : actionsOfKey) {
        SCOPED_TRACE(key);
        // Space is the one key allowed two actions, and exactly these two: a third one fails, as
        // does sharing on another key.
        if (key == "Space")
            EXPECT_EQ(actions, (std::set<std::string>{"Drop In", "Pump"}));
        else
            EXPECT_EQ(actions.size(), 1u);
    }
    // These keys must be absent from the index altogether, alone or as half of a pair.
    for (Key developer : {Key::T, Key::P, Key::R, Key::LeftShift, Key::Period, Key::Comma}) {
        SCOPED_TRACE(KeyName(developer));
        EXPECT_EQ(actionsOfKey.count(std::string(KeyName(developer))), 0u);
    }
}

// The map is written with SDL's names, and the back end passes SDL's values through unchanged.
TEST(ActionMap, DeviceNamesAndValuesAreSdls) {
    // Casting our value to a scancode and asking SDL for its name ties both the number and the
    // spelling of each entry to SDL; the second check goes back from name to value. A key added to
    // the table must be spelled exactly as SDL does.
    for (const KeyInfo& k : AllKeys()) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(std::string_view(SDL_GetScancodeName(static_cast<SDL_Scancode>(k.key))), k.name);
        EXPECT_EQ(KeyFromName(k.name), k.key);
    }
    // The lookup ignores case, as SDL writes "Left Shift", but takes no synonyms: SDL's name for
    // the space bar is "Space".
    EXPECT_EQ(KeyFromName("left shift"), Key::LeftShift);
    EXPECT_EQ(KeyFromName("Spacebar"), std::nullopt);
    // Casting one index to both enums shows that they number the buttons alike. The count must
    // stay within SDL's range: past it SDL returns null, and a string_view cannot be made from
    // that.
    for (int b = 0; b < kPadButtonCount; ++b) {
        const std::string_view name =
            SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(b));
        SCOPED_TRACE(name);
        EXPECT_EQ(PadButtonFromName(name), static_cast<PadButton>(b));
    }
    // Axes follow the same rule, and the same limit on the count, so an SDL axis number can be
    // cast straight to PadAxis.
    for (int a = 0; a < kPadAxisCount; ++a) {
        const std::string_view name =
            SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(a));
        SCOPED_TRACE(name);
        EXPECT_EQ(PadAxisFromName(name), static_cast<PadAxis>(a));
    }
}

} // namespace
} // namespace kt

namespace kt {
namespace {

// Shows what an accepted entry becomes. A stick is read as one of two elements, X or Y, picked by
// 'component' when it drives an axis and by 'direction' when it drives a button: "left" gives
// stick X with -1, "up" gives stick Y with 1.
TEST(ActionMap, EachFormOfBindingReadsAsItsElementAndDirection) {
    const std::string actions =
        R"({"actions": [{"name": "Pump", "kind": "button"}, {"name": "Steer", "kind": "axis"}], )";
    struct Case {
        const char* binding; // a "custom" or "joystick" section
        ElementKind kind;
        // 0 where the entry names no direction; otherwise the sign of the side that counts, so
        // "negative" on a pad axis gives -1.
        float direction;
        // 0.5 unless the entry sets it. The field holds this default even for forms that refuse a
        // 'threshold', such as an axis driving an axis.
        float threshold;
        // True where the binding has a negative element besides its main one, as only the row with
        // 'negative' and 'positive' does.
        bool pair;
    };
    for (const Case& c : {
             Case{R"("custom": [{"action": "Pump", "button": "A"}])", ElementKind::CustomButton, 0, 0.5f,
                  false},
             Case{R"("custom": [{"action": "Steer", "negative": "L", "positive": "R"}])",
                  ElementKind::CustomButton, 0, 0.5f, true},
             Case{R"("custom": [{"action": "Steer", "axis": "Steer"}])", ElementKind::CustomAxis, 0, 0.5f,
                  false},
             Case{R"("custom": [{"action": "Steer", "stick": "S", "component": "y"}])",
                  ElementKind::CustomStickY, 0, 0.5f, false},
             Case{R"("custom": [{"action": "Pump", "stick": "S", "direction": "left"}])",
                  ElementKind::CustomStickX, -1, 0.5f, false},
             Case{R"("custom": [{"action": "Pump", "stick": "S", "direction": "up", "threshold": 0.25}])",
                  ElementKind::CustomStickY, 1, 0.25f, false},
             Case{R"("joystick": [{"action": "Pump", "axis": "righty", "direction": "negative"}])",
                  ElementKind::PadAxis, -1, 0.5f, false},
         }) {
        SCOPED_TRACE(c.binding);
        // The binding strings end with their list, so the brace added here closes the object that
        // the prefix opened.
        const Result<ActionMap> map = ActionMap::Parse(actions + c.binding + "}", "inline.json");
        ASSERT_TRUE(map.ok()) << map.error().message;
        // Guards the index below, and shows that a pair of buttons makes one Binding, not two.
        ASSERT_EQ(map.value().bindings().size(), 1u);
        const Binding& b = map.value().bindings()[0];
        EXPECT_EQ(b.element.kind, c.kind);
        // Exact comparison works here because 0, 1, -1, 0.25 and 0.5 are all represented exactly
        // in a float.
        EXPECT_EQ(b.direction, c.direction);
        EXPECT_EQ(b.threshold, c.threshold);
        EXPECT_EQ(b.negative.has_value(), c.pair);
    }
}

} // namespace
} // namespace kt
