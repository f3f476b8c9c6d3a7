// The action map: the named actions a game reads and the device elements bound to each, from data.
//
// The game names actions ("Pump", "Steer"), never keys; content/input/actions.json declares them with
// their kind and lists, per device, which elements drive them. The file:
//
//   {
//     "actions": [
//       {"name": "Pump", "kind": "button"},
//       {"name": "Steer", "kind": "axis", "deadZone": 0.15, "sensitivity": 3, "gravity": 3, "snap": true}
//     ],
//     "keyboard": [ {"action": "Pump", "key": "Space"},
//                   {"action": "Steer", "negative": "A", "positive": "D"} ],
//     "mouse":    [ {"action": "Pump", "button": "left"} ],
//     "joystick": [ {"action": "Pump", "button": "a"},
//                   {"action": "Steer", "axis": "leftx"},
//                   {"action": "Trick Up", "axis": "righty", "direction": "negative", "threshold": 0.5} ],
//     "custom":   [ {"action": "Pump", "button": "A"},
//                   {"action": "Steer", "axis": "Steer"},
//                   {"action": "Trick Up", "stick": "TrickStick", "direction": "up", "threshold": 0.5} ]
//   }
//
// A button action takes one button (key, mouse or pad button, custom button element), or an analog
// element with a "direction" ("positive"/"negative" for an axis, "up"/"down"/"left"/"right" for a custom
// 2-D stick), held while the element reads beyond "threshold" (default 0.5) that way. An axis action takes
// an analog element (a pad axis, a custom axis, or a custom stick's "component" "x"/"y"), or a pair of
// buttons "negative" and "positive" (reading -1, 0 or 1). Names of keys and pad elements are SDL's
// (engine/input/Devices.h); custom element names are the touch layout's own and case-sensitive.
//
// Loading checks every entry: syntax, unknown fields, unknown actions, unknown key or button names and a
// binding of the wrong kind for its action are each an error naming the file, the line and the entry.
// `Load` refuses a map with any error; `LoadPartial` keeps every entry that is sound and lists the
// errors (the actions' first, then the device lists' in the order of the file), which is what the running
// game uses, so that one typo costs one binding.
#pragma once

#include "engine/core/Result.h"
#include "engine/input/Devices.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kt {

enum class ActionKind { Button, Axis };

// How an axis action turns device values into its raw and smoothed readings (see InputSystem.h).
struct AxisTuning {
    float deadZone = 0.1f;    // analog magnitudes below this read 0, the rest is rescaled to 0..1; 0..<1
    float sensitivity = 3.0f; // units per second the smoothed value moves out towards raw; 0 = at once
    float gravity = 3.0f;     // units per second it falls back towards 0 (or a smaller raw); 0 = at once
    bool snap = true;         // raw changing sign sends the smoothed value to 0 first
};

struct ActionDefinition {
    std::string name;
    ActionKind kind = ActionKind::Button;
    AxisTuning tuning; // axes only
};

enum class ElementKind {
    Key,          // code: a Key
    MouseButton,  // code: a MouseButton
    PadButton,    // code: a PadButton
    PadAxis,      // code: a PadAxis
    CustomButton, // name: the element
    CustomAxis,   // name: the element
    CustomStickX, // name: a 2-D element, its x (right positive)
    CustomStickY, // name: a 2-D element, its y (up positive)
};

// One element of one kind of device.
struct Element {
    ElementKind kind = ElementKind::Key;
    int code = 0;
    std::string name;

    ControllerType controllerType() const;
};

struct Binding {
    int action = -1;                 // index into ActionMap::actions()
    Element element;                 // the bound element; of a pair, the positive one
    std::optional<Element> negative; // a pair of buttons driving an axis
    float direction = 0.0f;          // a button read from an analog element: +1 or -1 (0: not such a binding)
    float threshold = 0.5f;          // ... held while value * direction > threshold
};

class ActionMap {
public:
    struct Partial;

    // The whole map, or the first error in it.
    static Result<ActionMap> Load(const std::string& path, std::string displayName = {});
    static Result<ActionMap> Parse(std::string text, std::string displayName);
    // Every sound entry, and every error in the order of the file.
    static Partial LoadPartial(const std::string& path, std::string displayName = {});
    static Partial ParsePartial(std::string text, std::string displayName);

    const std::vector<ActionDefinition>& actions() const { return actions_; }
    const std::vector<Binding>& bindings() const { return bindings_; }
    // -1 when the map has no such action.
    int IndexOf(std::string_view action) const;
    const ActionDefinition* Find(std::string_view action) const;

    // Building a map in code (tests, tools); an action added twice keeps its first definition.
    int AddAction(ActionDefinition action);
    void AddBinding(Binding binding);

private:
    std::vector<ActionDefinition> actions_;
    std::vector<Binding> bindings_;
    std::map<std::string, int, std::less<>> index_;
};

struct ActionMap::Partial {
    ActionMap map;
    std::vector<LoadError> errors;
};

} // namespace kt
