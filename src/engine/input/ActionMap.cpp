/*
 * Turns a JSON description of input actions and device bindings into an ActionMap, keeping every
 * problem it meets as a LoadError. A JsonSource is loaded or parsed, ReadSource hands it to a
 * MapReader, and the reader fills the map through AddAction and AddBinding. Actions are read
 * before any device list because a binding stores its action as an index found by name. A bad
 * entry costs only itself, so the partial entry points return whatever was sound plus the errors,
 * while the strict ones go through the same path and fail with the first error.
 */
#include "engine/input/ActionMap.h"

#include "engine/scene/FieldReader.h"
#include "engine/scene/JsonSource.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <initializer_list>

namespace kt {

ControllerType Element::controllerType() const {
    switch (kind) {
    case ElementKind::Key: return ControllerType::Keyboard;
    case ElementKind::MouseButton: return ControllerType::Mouse;
    case ElementKind::PadButton:
    case ElementKind::PadAxis: return ControllerType::Joystick;
    case ElementKind::CustomButton:
    case ElementKind::CustomAxis:
    case ElementKind::CustomStickX:
    case ElementKind::CustomStickY: return ControllerType::Custom;
    }
    // Reached only when `kind` holds a value no case lists. The switch has no default, so an
    // ElementKind added without a case here would count as a keyboard element.
    return ControllerType::Keyboard;
}

// Returns the position in actions_, which is what Binding::action stores, or -1 for an unknown
// name. Callers test the sign before using it as an index.
int ActionMap::IndexOf(std::string_view action) const {
    const auto it = index_.find(action);
    return it == index_.end() ? -1 : it->second;
}

// Null for an unknown action. The pointer refers into actions_, so don't hold it across an
// AddAction, which may grow that container.
const ActionDefinition* ActionMap::Find(std::string_view action) const {
    const int i = IndexOf(action);
    return i < 0 ? nullptr : &actions_[static_cast<size_t>(i)];
}

// A name already present wins: its index is returned and the new definition is dropped, kind and
// tuning included, with no sign to the caller. MapReader therefore looks the name up first, so
// that it can report a duplicate.
int ActionMap::AddAction(ActionDefinition action) {
    if (const int existing = IndexOf(action.name); existing >= 0) return existing;
    const int index = static_cast<int>(actions_.size());
    // The name is copied into the index before the definition is moved away on the next line; the
    // other way round, an emptied name could be indexed. The index taken from the size beforehand
    // is the slot push_back then fills.
    index_.emplace(action.name, index);
    actions_.push_back(std::move(action));
    return index;
}

// Drops a binding whose action index is out of range, without a report, so a binding stored here
// refers to an existing action. The action must be added first: with two actions, 0 and 1 are
// accepted, -1 and 2 are not.
void ActionMap::AddBinding(Binding binding) {
    if (binding.action < 0 || binding.action >= static_cast<int>(actions_.size())) return;
    bindings_.push_back(std::move(binding));
}

namespace {

// The device lists of the file, and what an entry of each may name.
struct DeviceSection {
    std::string_view key;   // the section's name in the file
    std::string_view label; // how messages name one of its entries
    bool buttons;           // "button" names a button (keyboard uses "key")
    bool axes;              // "axis" names an analog element
    bool sticks;            // "stick" names a 2-D element (custom only)
};

// Run uses this table both to recognise a section and to read it. A new row also needs a branch in
// ButtonNamed, and in AnalogNamed if it has axes, since both treat a section they don't compare by
// name as custom. The list in Run's message is written out by hand.
constexpr DeviceSection kSections[] = {
    {"keyboard", "keyboard binding", false, false, false},
    {"mouse", "mouse binding", true, false, false},
    {"joystick", "joystick binding", true, true, false},
    {"custom", "custom binding", true, true, true},
};

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// The forms a binding takes, each named by the key of its element: one button (a key, mouse, pad or
// custom button), a pair of buttons ("negative" and "positive"), an analog axis or a 2-D stick.
enum class Form { Button, Pair, Axis, Stick };

// ReadBinding builds these per entry because the flags depend on the section. With both flags
// false the device lacks the form altogether, and its key and settings then count as unknown
// fields.
struct BindingForm {
    Form form;
    std::string_view key;                   // the key that names the element ("key" on the keyboard)
    bool onButtons;                         // drives a button action
    bool onAxes;                            // drives an axis action
    // The widest set over both kinds of action. ReadBinding narrows it afterwards: "component"
    // fits only when driving an axis, the others only when driving a button.
    std::vector<std::string_view> settings; // what it may take besides its element

    // For messages: "a stick", "an axis".
    std::string_view name() const {
        switch (form) {
        case Form::Button: return "a button";
        case Form::Pair: return "a pair of buttons";
        case Form::Axis: return "an axis";
        case Form::Stick: return "a stick";
        }
        return "a binding";
    }
    // For messages: "a button", "an axis driving a button", ...
    std::string what(bool forAxis) const {
        switch (form) {
        case Form::Button: return "a button";
        case Form::Pair: return "a pair of buttons";
        case Form::Axis: return forAxis ? "an axis driving an axis" : "an axis driving a button";
        case Form::Stick: return forAxis ? "a stick driving an axis" : "a stick driving a button";
        }
        return "a binding";
    }
};

// Reads one source into one map. It holds references only, so the source, map and error list must
// outlive it. Its read methods record a problem where they find it and return, which lets the
// loops above them go on to the next entry.
class MapReader {
public:
    MapReader(const JsonSource& source, ActionMap& map, std::vector<LoadError>& errors)
        : src_(source), map_(map), errors_(errors) {}

    void Run() {
        const Json& root = src_.root();
        if (!root.is_object()) {
            Fail("", "expected an object of \"actions\" and device lists, got " + JsonTypeName(root));
            return;
        }
        // An unknown section is reported but doesn't stop the load; the sections that are known
        // are still read below.
        for (const auto& [key, value] : root.items()) {
            const bool known =
                key == "actions" || std::any_of(std::begin(kSections), std::end(kSections),
                                                [&](const DeviceSection& s) { return s.key == key; });
            if (!known)
                Fail("/" + JsonPointerEscape(key),
                     "unknown section " + Quoted(key) + " (actions, keyboard, mouse, joystick, custom)");
        }
        // Actions first, wherever they stand in the file: bindings refer to them.
        if (const auto it = root.find("actions"); it != root.end())
            ReadActions(*it);
        else
            Fail("", "no \"actions\" list");
        // The "actions" key matches no row of kSections and so is passed over here. The device
        // lists are read even when there was no "actions" list; each binding that names an action
        // then reports it as unknown.
        for (const auto& [key, value] : root.items())
            for (const DeviceSection& section : kSections)
                if (section.key == key) ReadSection(section, value);
    }

private:
    // Every problem is kept (the map loads partly), so each is phrased by a reader of its own, at
    // `pointer`, about `subject` ("action 'Steer' field 'deadZone'").
    FieldReader At(const std::string& pointer, std::string subject = {}) const {
        FieldReader r(src_);
        r.SetPointer(pointer);
        r.SetSubject(std::move(subject));
        return r;
    }
    // Records the reader's error if it has one and returns whether it was sound, so it can be
    // called unconditionally after a run of optional checks.
    bool Keep(const FieldReader& r) {
        if (r.failed()) errors_.push_back(r.Error());
        return !r.failed();
    }
    void Fail(const std::string& pointer, const std::string& message) {
        FieldReader r = At(pointer);
        r.Fail(message);
        Keep(r);
    }

    bool ExpectList(const std::string& pointer, const std::string& label, const Json& value) {
        FieldReader r = At(pointer, label);
        // Keep runs only when List turns the value down; it then records the error and returns
        // false for the failed reader, so false here means already reported.
        return r.List(value) || Keep(r);
    }

    // The name `value` of the entry's `field`; reports and returns nullopt when it is none.
    std::optional<std::string> NameAt(const Json& value, const std::string& pointer, const std::string& label,
                                      std::string_view field) {
        FieldReader r = At(pointer, label + " field " + Quoted(field));
        std::string name;
        if (r.Name(value, name)) return name;
        Keep(r);
        return std::nullopt;
    }

    // A name field that must be present; reports and returns nullopt otherwise.
    std::optional<std::string> RequiredString(const Json& entry, const std::string& pointer,
                                              const std::string& label, std::string_view field) {
        FieldReader r = At(pointer, label);
        const Json* value = r.Required(entry, field);
        // A present value is judged by NameAt at its own pointer, such as "/mouse/0/action". A
        // missing field has no place of its own, so that error stays at the entry.
        if (value) return NameAt(*value, pointer + "/" + std::string(field), label, field);
        Keep(r);
        return std::nullopt;
    }

    void ReadActions(const Json& list) {
        if (!ExpectList("/actions", "actions", list)) return;
        for (size_t i = 0; i < list.size(); ++i)
            ReadAction(list[i], "/actions/" + std::to_string(i), i);
    }

    // Problems with the entry's shape, name or kind drop the action. A problem with a tuning field
    // is only reported, and the action is still added, so that bindings naming it resolve instead
    // of each raising a further error.
    void ReadAction(const Json& entry, const std::string& pointer, size_t index) {
        // Errors found before the name is known can only identify the action by its zero-based
        // place in the list; later ones use the name.
        const std::string numbered = "action " + std::to_string(index);
        if (!entry.is_object()) {
            Fail(pointer, numbered + ": expected an object, got " + JsonTypeName(entry));
            return;
        }
        const auto name = RequiredString(entry, pointer, numbered, "name");
        if (!name) return;
        const std::string label = "action " + Quoted(*name);
        // The first declaration stands and the later one is skipped. AddAction would also keep the
        // first, but silently.
        if (map_.IndexOf(*name) >= 0) {
            Fail(pointer + "/name", label + ": declared twice");
            return;
        }
        ActionDefinition action;
        action.name = *name;
        const auto kind = entry.find("kind");
        if (kind == entry.end()) {
            Fail(pointer, label + ": missing field 'kind'");
            return;
        }
        // Comparing the JSON value directly needs no type check: a number or an object is simply
        // unequal to both strings and reaches the error below, where dump() can print a value of
        // any type.
        if (*kind == "button") {
            action.kind = ActionKind::Button;
        } else if (*kind == "axis") {
            action.kind = ActionKind::Axis;
        } else {
            Fail(pointer + "/kind",
                 label + " field 'kind': expected \"button\" or \"axis\", got " + kind->dump());
            return;
        }
        // Units per second: beyond a million the smoothing is instant anyway.
        static const FieldRange kRate{0.0, 1e6, "per second"};
        // Relies on action.kind being settled above, wherever "kind" stands in the entry, because
        // tuning is refused on a button. The field name is checked first, so a misspelt field on a
        // button is called unknown rather than said to apply to axes only.
        for (const auto& [field, value] : entry.items()) {
            if (field == "name" || field == "kind") continue;
            FieldReader r = At(pointer + "/" + JsonPointerEscape(field), label + " field " + Quoted(field));
            if (field != "deadZone" && field != "sensitivity" && field != "gravity" && field != "snap") {
                r.Fail("unknown field");
            } else if (action.kind != ActionKind::Axis) {
                r.Fail("applies to axes only");
            } else if (field == "snap") {
                r.Bool(value, action.tuning.snap);
            } else if (field == "deadZone") {
                // Read into a local so that a refused value never reaches the tuning. 0.2 passes
                // both tests and is stored; 1.0 is a valid number but fails the range, so the else
                // branch is skipped; a string fails in Float and then stops at the failed() test.
                // In both bad cases deadZone keeps its default.
                float deadZone = 0.0f;
                // Up to, not including, 1: the rest of the range is rescaled to 0..1.
                if (r.Float(value, deadZone) && !(deadZone >= 0.0f && deadZone < 1.0f))
                    r.Fail(NumberText(value.get<double>()) + " is outside 0 up to (not including) 1");
                else if (!r.failed())
                    action.tuning.deadZone = deadZone;
            } else {
                r.Float(value, field == "sensitivity" ? action.tuning.sensitivity : action.tuning.gravity,
                        &kRate);
            }
            Keep(r);
        }
        // Reached even when a tuning field failed above; those errors are already kept.
        map_.AddAction(std::move(action));
    }

    void ReadSection(const DeviceSection& section, const Json& list) {
        const std::string pointer = "/" + std::string(section.key);
        if (!ExpectList(pointer, "section " + Quoted(section.key), list)) return;
        for (size_t i = 0; i < list.size(); ++i)
            ReadBinding(section, list[i], pointer + "/" + std::to_string(i));
    }

    // Resolves a button name of the section's device; reports and returns nullopt when unknown.
    std::optional<Element> ButtonNamed(const DeviceSection& section, const Json& value,
                                       const std::string& pointer, const std::string& label,
                                       std::string_view field) {
        const auto named = NameAt(value, pointer, label, field);
        if (!named) return std::nullopt;
        const std::string& name = *named;
        // The device lists known here resolve a name to an enum value stored in `code`. Only the
        // custom section has no such list.
        Element element;
        if (section.key == "keyboard") {
            const auto key = KeyFromName(name);
            if (!key) {
                Fail(pointer, label + ": unknown key " + Quoted(name));
                return std::nullopt;
            }
            element.kind = ElementKind::Key;
            element.code = static_cast<int>(*key);
        } else if (section.key == "mouse") {
            const auto button = MouseButtonFromName(name);
            if (!button) {
                Fail(pointer,
                     label + ": unknown mouse button " + Quoted(name) + " (left, middle, right, x1, x2)");
                return std::nullopt;
            }
            element.kind = ElementKind::MouseButton;
            element.code = static_cast<int>(*button);
        } else if (section.key == "joystick") {
            const auto button = PadButtonFromName(name);
            if (!button) {
                Fail(pointer, label + ": unknown joystick button " + Quoted(name));
                return std::nullopt;
            }
            element.kind = ElementKind::PadButton;
            element.code = static_cast<int>(*button);
        } else {
            // A custom name can't be checked here, so any name NameAt accepts is taken and kept as
            // text in `name` instead of a code. A misspelt one raises no error in this reader.
            element.kind = ElementKind::CustomButton;
            element.name = name;
        }
        return element;
    }

    // The element an analog form names: a pad axis, a custom axis or a custom stick (its x for now).
    std::optional<Element> AnalogNamed(const DeviceSection& section, const BindingForm& form,
                                       const Json& value, const std::string& pointer,
                                       const std::string& label) {
        const auto name = NameAt(value, pointer, label, form.key);
        if (!name) return std::nullopt;
        Element element;
        // Only joystick and custom entries get this far: for the other sections ReadBinding has
        // already refused "axis" and "stick" as unknown fields.
        if (section.key == "joystick") {
            const auto axis = PadAxisFromName(*name);
            if (!axis) {
                Fail(pointer, label + ": unknown joystick axis " + Quoted(*name));
                return std::nullopt;
            }
            element.kind = ElementKind::PadAxis;
            element.code = static_cast<int>(*axis);
        } else {
            // A stick starts as its x component; ReadForm switches it to y when "component" or
            // "direction" asks for that.
            element.kind = form.form == Form::Stick ? ElementKind::CustomStickX : ElementKind::CustomAxis;
            element.name = *name;
        }
        return element;
    }

    // The element and the settings of a binding of `form`: false after reporting the first problem.
    bool ReadForm(const DeviceSection& section, const BindingForm& form, const Json& entry,
                  const std::string& pointer, const std::string& label, bool isAxis, Binding& binding) {
        // The caller must have found the form's key in the entry: indexing a const JSON object
        // with an absent key is undefined behaviour. ReadBinding ensures this when it chooses the
        // form, except for a pair, which is also chosen by "positive" alone.
        const std::string at = pointer + "/" + std::string(form.key);
        switch (form.form) {
        case Form::Button: {
            const auto element = ButtonNamed(section, entry[std::string(form.key)], at, label, form.key);
            if (element) binding.element = *element;
            return element.has_value();
        }
        case Form::Pair: {
            // Both keys must be tested before either is indexed below, since the entry may hold
            // just one of them.
            if (!entry.contains("negative") || !entry.contains("positive")) {
                Fail(pointer, label + ": a pair needs both 'negative' and 'positive'");
                return false;
            }
            // Both names are resolved before the result is tested, so an entry with two bad names
            // reports both.
            const auto negative =
                ButtonNamed(section, entry["negative"], pointer + "/negative", label, "negative");
            const auto positive =
                ButtonNamed(section, entry["positive"], pointer + "/positive", label, "positive");
            if (!negative || !positive) return false;
            // The positive button takes the main element slot: in a custom entry, "negative": "a"
            // with "positive": "d" stores d in `element` and a in `negative`.
            binding.element = *positive;
            binding.negative = *negative;
            return true;
        }
        case Form::Axis:
        case Form::Stick: break;
        }
        const auto element = AnalogNamed(section, form, entry[std::string(form.key)], at, label);
        if (!element) return false;
        binding.element = *element;
        // Driving an axis needs nothing further except a stick's component. A "direction" or
        // "threshold" given here is not looked at; ReadBinding refuses it afterwards.
        if (isAxis) {
            // A stick drives an axis through one of its components.
            if (form.form == Form::Stick) {
                const auto component = entry.find("component");
                // "component" has no default, so leaving it out is an error too. For "x" there is
                // nothing to change, as AnalogNamed already chose the x kind.
                if (component == entry.end() || (*component != "x" && *component != "y")) {
                    Fail(component == entry.end() ? pointer : pointer + "/component",
                         label + ": a stick drives an axis through its 'component', \"x\" or \"y\"");
                    return false;
                }
                if (*component == "y") binding.element.kind = ElementKind::CustomStickY;
            }
            return true;
        }
        // A button read from an analog element past a threshold, one way.
        const auto direction = entry.find("direction");
        if (direction == entry.end()) {
            Fail(pointer, label + ": " + Quoted(ActionOf(binding).name) + " is a button; " +
                              std::string(form.name()) + " drives it only with a 'direction'");
            return false;
        }
        // A direction that isn't a string becomes empty text, which matches none of the accepted
        // words, so it ends in the same error as a wrong word, printed from the original value.
        const std::string d = direction->is_string() ? direction->get<std::string>() : std::string();
        if (form.form == Form::Axis && (d == "positive" || d == "negative")) {
            binding.direction = d == "positive" ? 1.0f : -1.0f;
        } else if (form.form == Form::Stick && (d == "up" || d == "down" || d == "left" || d == "right")) {
            // One word gives both the component and the sign: "up" is y with +1, "down" y with -1,
            // "right" x with +1, "left" x with -1.
            binding.element.kind =
                (d == "up" || d == "down") ? ElementKind::CustomStickY : ElementKind::CustomStickX;
            binding.direction = (d == "up" || d == "right") ? 1.0f : -1.0f;
        } else {
            const std::string want = form.form == Form::Stick ? "\"up\", \"down\", \"left\" or \"right\""
                                                              : "\"positive\" or \"negative\"";
            Fail(pointer + "/direction",
                 label + " field 'direction': expected " + want + ", got " + direction->dump());
            return false;
        }
        // Optional: without it the binding keeps its default threshold. The value is read straight
        // into the binding, which does no harm when it is refused, because the false result makes
        // the caller discard the binding. 0.5 passes; 0 and 1 are both refused.
        if (const auto threshold = entry.find("threshold"); threshold != entry.end()) {
            // Strictly between: at 0 the button would be held at rest, at 1 never.
            FieldReader r = At(pointer + "/threshold", label + " field 'threshold'");
            if (r.Float(*threshold, binding.threshold) &&
                !(binding.threshold > 0.0f && binding.threshold < 1.0f))
                r.Fail(NumberText(threshold->get<double>()) + " is outside 0 to 1 (neither included)");
            return Keep(r);
        }
        return true;
    }

    // Does no range check, so binding.action must already be a valid index; ReadBinding returns on
    // an unknown action before it calls this.
    const ActionDefinition& ActionOf(const Binding& binding) const {
        return map_.actions()[static_cast<size_t>(binding.action)];
    }

    // The checks run from general to specific: the action, unknown fields, exactly one form, the
    // form's own values, whether it can drive this kind of action, then stray settings. Unlike an
    // action with a bad tuning field, a binding that fails any of them is dropped whole.
    void ReadBinding(const DeviceSection& section, const Json& entry, const std::string& pointer) {
        const std::string plain(section.label);
        if (!entry.is_object()) {
            FieldReader r = At(pointer, plain);
            r.Expected("an object", entry);
            Keep(r);
            return;
        }
        const auto actionName = RequiredString(entry, pointer, plain, "action");
        if (!actionName) return;
        Binding binding;
        binding.action = map_.IndexOf(*actionName);
        if (binding.action < 0) {
            Fail(pointer + "/action", plain + ": unknown action " + Quoted(*actionName));
            return;
        }
        const bool isAxis = ActionOf(binding).kind == ActionKind::Axis;
        const std::string label = plain + " for " + Quoted(*actionName);
        const std::string_view single = section.key == "keyboard" ? "key" : "button";

        // The keys of every form the section's device has; each form names its element with one.
        const BindingForm forms[] = {
            {Form::Button, single, true, false, {}},
            {Form::Pair, "negative", false, true, {}},
            {Form::Axis, "axis", section.axes, section.axes, {"direction", "threshold"}},
            {Form::Stick, "stick", section.sticks, section.sticks, {"direction", "threshold", "component"}},
        };
        // All unknown fields of the entry are reported before giving up, rather than only the
        // first.
        bool sound = true;
        for (const auto& [field, value] : entry.items()) {
            // "positive" is allowed by hand because the pair form is keyed by "negative" alone. A
            // setting passes here if any form of the device takes it, so "direction" beside a
            // joystick "button" gets through and is caught by the last loop.
            bool allowed = field == "action" || field == "positive";
            for (const BindingForm& form : forms)
                if (form.onButtons || form.onAxes)
                    allowed =
                        allowed || field == form.key ||
                        std::find(form.settings.begin(), form.settings.end(), field) != form.settings.end();
            if (!allowed) {
                Fail(pointer + "/" + JsonPointerEscape(field),
                     label + " field " + Quoted(field) + ": unknown field");
                sound = false;
            }
        }
        if (!sound) return;

        const BindingForm* chosen = nullptr;
        // Counts forms, not keys: "negative" with "positive" is one, "button" with "axis" is two,
        // and neither none nor two is accepted. `chosen` holds the last match, so it is non-null
        // and unambiguous only when the count is 1.
        int named = 0;
        for (const BindingForm& form : forms)
            if (entry.contains(std::string(form.key)) ||
                (form.form == Form::Pair && entry.contains("positive"))) {
                chosen = &form;
                ++named;
            }
        if (named != 1) {
            std::string choices = Quoted(single);
            if (section.axes) choices += ", 'axis'";
            if (section.sticks) choices += ", 'stick'";
            Fail(pointer, label + ": expected one of " + choices + " or a pair 'negative' and 'positive'");
            return;
        }
        const BindingForm& form = *chosen;
        // Runs before the test of form against action, so a misspelt key name on an axis action is
        // reported as an unknown key; only once the name is right does the unsuitable form come
        // up.
        if (!ReadForm(section, form, entry, pointer, label, isAxis, binding)) return;
        // What the action's kind lets this form drive, and the settings that go with it.
        if (isAxis ? !form.onAxes : !form.onButtons) {
            Fail(pointer,
                 label + ": " + Quoted(*actionName) +
                     (isAxis ? " is an axis; bind an axis, or a pair of buttons as 'negative' and 'positive'"
                             : " is a button; a pair of buttons drives only an axis"));
            return;
        }
        // Refuses settings that would otherwise be ignored. For a stick driving an axis,
        // "component" is taken and "direction" is an error; driving a button it is the reverse. An
        // "axis" never takes "component". Only the first misfit is reported.
        for (std::string_view setting : {"direction", "threshold", "component"}) {
            const bool takes =
                std::find(form.settings.begin(), form.settings.end(), setting) != form.settings.end() &&
                (setting == "component" ? isAxis : !isAxis);
            if (!entry.contains(setting) || takes) continue;
            Fail(pointer + "/" + std::string(setting),
                 label + ": " + Quoted(setting) + " does not apply to " + form.what(isAxis));
            return;
        }
        // The action index came from IndexOf on this same map, so AddBinding's range check can't
        // drop the binding silently.
        map_.AddBinding(std::move(binding));
    }

    const JsonSource& src_;
    ActionMap& map_;
    std::vector<LoadError>& errors_;
};

// A source that can't be loaded or parsed gives an empty map and that single error, so callers of
// the partial functions find every failure in the same list.
ActionMap::Partial ReadSource(const Result<JsonSource>& source) {
    ActionMap::Partial out;
    if (!source) {
        out.errors.push_back(source.error());
        return out;
    }
    MapReader(source.value(), out.map, out.errors).Run();
    return out;
}

Result<ActionMap> Strict(ActionMap::Partial partial) {
    // The front error is the earliest recorded: unknown sections come first, then problems with
    // actions, then those with bindings. The partly filled map is discarded with the rest.
    if (!partial.errors.empty()) return partial.errors.front();
    // The explicit move matters: a member of a local or parameter isn't moved from implicitly on
    // return, so without it the whole map would be copied.
    return std::move(partial.map);
}

} // namespace

// Differs from ParsePartial only in where the JsonSource comes from; everything after that is
// shared.
ActionMap::Partial ActionMap::LoadPartial(const std::string& path, std::string displayName) {
    return ReadSource(JsonSource::Load(path, std::move(displayName)));
}

ActionMap::Partial ActionMap::ParsePartial(std::string text, std::string displayName) {
    return ReadSource(JsonSource::Parse(std::move(text), std::move(displayName)));
}

// All or nothing: one unknown field in one binding is enough to fail the load. Use LoadPartial to
// keep the sound entries or to see every error.
Result<ActionMap> ActionMap::Load(const std::string& path, std::string displayName) {
    return Strict(LoadPartial(path, std::move(displayName)));
}

Result<ActionMap> ActionMap::Parse(std::string text, std::string displayName) {
    return Strict(ParsePartial(std::move(text), std::move(displayName)));
}

} // namespace kt
