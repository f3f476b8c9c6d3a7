/*
 * Reads a ride script from JSON, checks it and turns its segments into device frames.
 * ParseSimScript reads the script-wide fields first, because segments take their default frame
 * time from them, then hands each segment to ScriptReader. The first error ends the parse, and no
 * partial script is returned. Action and key names are checked here, but object paths and
 * components are not, as they need the loaded scene. During play, FrameOf builds a frame from a
 * segment and the frame before it.
 */
#include "app/ride/SimScript.h"

#include "engine/input/ActionMap.h"
#include "engine/scene/FieldReader.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace kt {

namespace {

// A frame time: 0 up to an hour of game time in one frame.
const FieldRange kFrameTime{0.0, 3600.0, "s"};
// Ten million frames is more than a day at 100 frames a second.
const FieldRange kTicks{0.0, 10'000'000.0, "frames"};
const FieldRange kAxis{-1.0, 1.0, ""};

// Its reading methods return false once r holds the error. The output may then be half filled,
// which does no harm because ParseSimScript drops the whole script.
class ScriptReader {
public:
    ScriptReader(const JsonSource& source, const ActionMap& actions) : r(source), actions_(actions) {}

    // An action of `kind` declared in the map.
    bool Action(const std::string& name, ActionKind kind) {
        const ActionDefinition* action = actions_.Find(name);
        if (!action) return r.Fail("unknown action '" + name + "'");
        // An axis X listed under "hold" gives "'X' is an axis, not a button".
        if (action->kind != kind)
            return r.Fail("'" + name + "' is " + (action->kind == ActionKind::Axis ? "an axis" : "a button") +
                          (kind == ActionKind::Axis ? ", not an axis" : ", not a button"));
        return true;
    }

    bool Buttons(const Json& list, std::vector<std::string>& out) {
        if (!r.List(list)) return false;
        for (size_t i = 0; i < list.size(); ++i) {
            FieldReader::Scope at(r, std::to_string(i), "[" + std::to_string(i) + "]");
            std::string name;
            if (!r.String(list[i], name) || !Action(name, ActionKind::Button)) return false;
            out.push_back(name);
        }
        return true;
    }

    // Keys by the input layer's names ("P", "Left Shift", "Return").
    bool Keys(const Json& list, std::vector<Key>& out) {
        if (!r.List(list)) return false;
        for (size_t i = 0; i < list.size(); ++i) {
            FieldReader::Scope at(r, std::to_string(i), "[" + std::to_string(i) + "]");
            std::string name;
            if (!r.String(list[i], name)) return false;
            const std::optional<Key> key = KeyFromName(name);
            if (!key) return r.Fail("unknown key '" + name + "'");
            // A key listed twice is kept once; ScriptPlayer::HoldKeys would otherwise send its
            // press twice.
            if (std::find(out.begin(), out.end(), *key) == out.end()) out.push_back(*key);
        }
        return true;
    }

    // Sets only the one of dx and dy that the direction lies on and leaves the other as the caller
    // has it. Up is +1 in dy, the same sign that RideRecorder writes as "up".
    bool Direction(const Json& value, int& dx, int& dy) {
        std::string direction;
        if (!r.String(value, direction)) return false;
        if (direction == "up")
            dy = 1;
        else if (direction == "down")
            dy = -1;
        else if (direction == "left")
            dx = -1;
        else if (direction == "right")
            dx = 1;
        else
            return r.Fail("expected up, down, left or right, got \"" + direction + "\"");
        return true;
    }

    // [{"click": PATH} | {"navigate": DIRECTION} | {"submit": true} | {"cancel": true}, ...]
    bool UiSteps(const Json& list, std::vector<SimUiStep>& out) {
        if (!r.List(list)) return false;
        for (size_t i = 0; i < list.size(); ++i) {
            FieldReader::Scope at(r, std::to_string(i), "[" + std::to_string(i) + "]");
            const Json& step = list[i];
            if (!r.Object(step, {"click", "navigate", "submit", "cancel"})) return false;
            // The list gives the steps their order, so a step holds exactly one key: {"click":
            // "A", "submit": true} and {} are both refused. Reading the first key below relies on
            // this.
            if (step.size() != 1) return r.Fail("expected one of click, navigate, submit or cancel");
            const auto first = step.begin();
            const std::string key = first.key();
            const Json& value = first.value();
            FieldReader::Scope inStep(r, key, "." + key);
            SimUiStep s;
            // Taken while inStep is open, so that a click that fails during play can name this
            // value's place in the script.
            s.pointer = r.pointer();
            if (key == "click") {
                s.kind = SimUiStep::Kind::Click;
                if (!r.String(value, s.click)) return false;
                if (s.click.empty()) return r.Fail("expected an object path, got \"\"");
            } else if (key == "navigate") {
                s.kind = SimUiStep::Kind::Navigate;
                if (!Direction(value, s.dx, s.dy)) return false;
            } else {
                s.kind = key == "submit" ? SimUiStep::Kind::Submit : SimUiStep::Kind::Cancel;
                bool on = false;
                if (!r.Bool(value, on)) return false;
                if (!on) continue; // false: no step
            }
            out.push_back(std::move(s));
        }
        return true;
    }

    // The list of names refuses unknown keys up front, so the chain below needs no final else. A
    // field the script leaves out keeps the value the segment came in with.
    bool Segment(const Json& s, SimSegment& segment) {
        if (!r.Object(s, {"ticks", "dt", "hold", "axes", "pressed", "released", "set", "keys", "click",
                          "navigate", "submit", "cancel", "ui"}))
            return false;
        for (const auto& [key, value] : s.items()) {
            FieldReader::Scope at(r, key, "");
            FieldReader::Subject field(r, r.subject() + " field '" + key + "'");
            bool ok = true;
            if (key == "ticks") {
                ok = r.Int(value, segment.ticks, &kTicks);
            } else if (key == "dt") {
                ok = r.Double(value, segment.dt, &kFrameTime);
            } else if (key == "hold") {
                ok = Buttons(value, segment.hold);
            } else if (key == "pressed") {
                ok = Buttons(value, segment.pressed);
            } else if (key == "released") {
                ok = Buttons(value, segment.released);
            } else if (key == "keys") {
                ok = Keys(value, segment.keys);
            } else if (key == "click") {
                ok = r.String(value, segment.click);
                // ScriptPlayer::Next takes an empty click to mean no click, so an empty path would
                // be skipped without a word if it got through.
                if (ok && segment.click.empty()) return r.Fail("expected an object path, got \"\"");
                segment.clickPointer = r.pointer();
            } else if (key == "navigate") {
                ok = Direction(value, segment.navigateX, segment.navigateY);
            } else if (key == "ui") {
                ok = UiSteps(value, segment.ui);
            } else if (key == "submit") {
                ok = r.Bool(value, segment.submit);
            } else if (key == "cancel") {
                ok = r.Bool(value, segment.cancel);
            } else if (key == "axes") {
                if (!value.is_object()) return r.Expected("an object of axis values", value);
                for (const auto& [axis, v] : value.items()) {
                    FieldReader::Scope axisAt(r, axis, "." + axis);
                    float f = 0.0f;
                    if (!Action(axis, ActionKind::Axis) || !r.Float(v, f, &kAxis)) return false;
                    segment.axes[axis] = f;
                }
            } else if (key == "set") {
                if (!value.is_object())
                    return r.Expected("an object {\"Object/Component.field\": value}", value);
                for (const auto& [target, v] : value.items()) {
                    FieldReader::Scope targetAt(r, target, "");
                    // The last dot ends the component and the last slash before it ends the object
                    // path, which may hold slashes itself. In "Bike/Wheel.radius" dot is 10 and
                    // slash is 4, which gives "Bike", "Wheel" (5 characters from 5) and "radius"
                    // (from 11).
                    const size_t dot = target.rfind('.');
                    const size_t slash = target.rfind('/', dot);
                    // Besides a missing dot or slash, this refuses an empty part: a slash at 0
                    // leaves no object, a dot right after the slash no component, and a dot at the
                    // end no field.
                    if (dot == std::string::npos || slash == std::string::npos || slash == 0 ||
                        dot == slash + 1 || dot + 1 == target.size())
                        return r.Fail("expected \"Object/Component.field\", got \"" + target + "\"");
                    // Keeps the place of the value, not the value: its type depends on the
                    // component's field, so it is read when the segment starts to play.
                    segment.set.push_back(SimFieldSet{target.substr(0, slash),
                                                      target.substr(slash + 1, dot - slash - 1),
                                                      target.substr(dot + 1), r.pointer()});
                }
            }
            if (!ok) return false;
        }
        return true;
    }

    // Public so that ParseSimScript reads the script-wide fields through the same reader and finds
    // the errors of both in one place.
    FieldReader r;

private:
    const ActionMap& actions_;
};

} // namespace

Result<SimScript> LoadSimScript(const std::string& path, const ActionMap& actions) {
    auto source = JsonSource::Load(path);
    if (!source) return source.error();
    return ParseSimScript(std::move(source).value(), actions);
}

Result<SimScript> ParseSimScript(JsonSource source, const ActionMap& actions) {
    // source is moved from here, so the reader and root below must use script.source. 0.02 is the
    // frame time of a script that gives none.
    SimScript script{std::move(source), 0.02, Json::object(), false, false, {}};
    ScriptReader reader(script.source, actions);
    FieldReader& r = reader.r;
    const Json& root = script.source.root();
    if (!r.Object(root, {"dt", "settings", "touch", "controller", "segments", "replay"})) return r.Error();
    for (const char* key : {"touch", "controller"})
        if (root.contains(key)) {
            FieldReader::Scope at(r, key, "");
            FieldReader::Subject field(r, std::string("field '") + key + "'");
            // The first letter tells the two keys apart; a key added to the list would need a test
            // of its own.
            if (!r.Bool(root[key], key[0] == 't' ? script.touch : script.controller)) return r.Error();
        }
    if (root.contains("dt")) {
        FieldReader::Scope at(r, "dt", "");
        FieldReader::Subject field(r, "field 'dt'");
        if (!r.Double(root["dt"], script.dt, &kFrameTime)) return r.Error();
    }
    if (root.contains("settings")) {
        FieldReader::Scope at(r, "settings", "");
        FieldReader::Subject field(r, "field 'settings'");
        const Json& settings = root["settings"];
        // The comma runs Expected first to record the error, then returns it through r.Error().
        if (!settings.is_object()) return (r.Expected("an object of settings", settings), r.Error());
        for (const auto& [key, value] : settings.items()) {
            FieldReader::Scope keyAt(r, key, "");
            FieldReader::Subject setting(r, "setting '" + key + "'");
            // ScriptPlayer::WriteSettings reads whatever is not a number as a string, so true,
            // null or a list has to be refused here.
            if (!value.is_number() && !value.is_string())
                return (r.Expected("a number or a string", value), r.Error());
        }
        script.settings = settings;
    }
    const Json* segments = r.Required(root, "segments");
    if (!segments) return r.Error();
    // Stays open to the end of the function, so that the pointers kept in the segments lead
    // through "segments".
    FieldReader::Scope inSegments(r, "segments", "");
    {
        // The block ends this subject before the loop, where each segment is named by its index.
        FieldReader::Subject field(r, "field 'segments'");
        if (!r.List(*segments)) return r.Error();
    }
    for (size_t i = 0; i < segments->size(); ++i) {
        FieldReader::Scope at(r, std::to_string(i), "");
        FieldReader::Subject subject(r, "segment " + std::to_string(i));
        SimSegment segment;
        // Set before the segment is read, so that its own "dt" can replace it.
        segment.dt = script.dt;
        if (!reader.Segment((*segments)[i], segment)) return r.Error();
        script.segments.push_back(std::move(segment));
    }
    return script;
}

FrameInput SimScript::FrameOf(const SimSegment& segment, bool first, const FrameInput& previous) {
    FrameInput frame;
    frame.held = segment.hold;
    frame.axes = segment.axes;
    // Later frames of the segment carry only what is held and the axes; with the edges too, one
    // tap would repeat on each tick.
    if (!first) return frame;
    // Edges the held sets already show need no mention; the others happened within the frame.
    std::set<std::string> edges(segment.pressed.begin(), segment.pressed.end());
    // Merging into a set handles an action listed under both names once. Under just one of them it
    // counts the same.
    edges.insert(segment.released.begin(), segment.released.end());
    auto contains = [](const std::vector<std::string>& list, const std::string& a) {
        return std::find(list.begin(), list.end(), a) != list.end();
    };
    for (const std::string& action : edges) {
        const bool heldBefore = contains(previous.held, action);
        const bool heldNow = contains(frame.held, action);
        // Equal states mean the held sets hide the edge. Held neither before nor now, the action
        // was pressed and released within the frame; held both times, it was released and pressed
        // again. Where they differ, such as not held before and held now, the held sets show the
        // press and nothing is added.
        if (heldBefore == heldNow) {
            if (heldNow)
                frame.releasedAndPressed.push_back(action);
            else
                frame.pressedAndReleased.push_back(action);
        }
    }
    return frame;
}

} // namespace kt
