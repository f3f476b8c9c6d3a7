/*
 * Reads a ride script from JSON into checked segments and turns a segment into the input of a
 * single frame. Loading hands the parsed source to ParseSimScript, which walks it key by key and
 * stops at the first problem, returning an error that names the place in the script. ScriptReader
 * holds the checks shared by several keys. FrameOf is used later, during the ride, and depends on
 * the frame before it to decide which presses and releases need spelling out.
 */
#include "app/sim/SimScript.h"

#include "engine/input/ActionMap.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace kt {

namespace {

// Checks that return nothing when the value is good and a located error otherwise, with results
// going to an `out` parameter. The caller must stop on an error, because `out` may then be partly
// filled.
class ScriptReader {
public:
    explicit ScriptReader(const JsonSource& source) : source_(source) {}

    LoadError Error(const std::string& pointer, const std::string& problem) const {
        return LoadError{source_.Where(pointer) + ": " + problem};
    }

    // Appends the names in list order and keeps duplicates. Names ahead of a bad entry are already
    // in `out` when the error returns, but the caller then abandons the whole script.
    std::optional<LoadError> Names(const Json& list, const std::string& pointer, const ActionMap& actions,
                                   ActionKind kind, std::vector<std::string>& out) const {
        if (!list.is_array())
            return Error(pointer, "expected a list of action names, got " + JsonTypeName(list));
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string at = pointer + "/" + std::to_string(i);
            if (!list[i].is_string())
                return Error(at, "expected an action name, got " + JsonTypeName(list[i]));
            const std::string name = list[i].get<std::string>();
            if (auto problem = Action(name, at, actions, kind)) return problem;
            out.push_back(name);
        }
        return std::nullopt;
    }

    // The kind is checked as well as the name, so an axis "Steer" in a "hold" list gives "'Steer'
    // is an axis, not a button".
    std::optional<LoadError> Action(const std::string& name, const std::string& at, const ActionMap& actions,
                                    ActionKind kind) const {
        const ActionDefinition* action = actions.Find(name);
        if (!action) return Error(at, "unknown action '" + name + "'");
        if (action->kind != kind)
            return Error(at, "'" + name + "' is " +
                                 (action->kind == ActionKind::Axis ? "an axis" : "a button") +
                                 (kind == ActionKind::Axis ? ", not an axis" : ", not a button"));
        return std::nullopt;
    }

    // Zero is accepted. The type test comes first because get<double> throws on a value that is
    // not a number. `out` changes only on success, so it keeps its earlier value otherwise.
    std::optional<LoadError> FrameTime(const Json& value, const std::string& at, double& out) const {
        if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0.0)
            return Error(at, "expected a frame time in seconds (a number >= 0)");
        out = value.get<double>();
        return std::nullopt;
    }

private:
    // A reference, not a copy: the source must outlive the reader and stay where it is.
    const JsonSource& source_;
};

} // namespace

Result<SimScript> LoadSimScript(const std::string& path, const ActionMap& actions) {
    auto source = JsonSource::Load(path);
    if (!source) return source.error();
    return ParseSimScript(std::move(source).value(), actions);
}

Result<SimScript> ParseSimScript(JsonSource source, const ActionMap& actions) {
    // The source moves into the script before anything refers to it. The reader and `root` below
    // point into script.source, and the parameter is not to be used after this.
    SimScript script{std::move(source), 0.02, Json::object(), {}};
    const ScriptReader r(script.source);
    const Json& root = script.source.root();
    if (!root.is_object()) return r.Error("", "expected an object {\"dt\", \"settings\", \"segments\"}");
    for (const auto& [key, value] : root.items())
        if (key != "dt" && key != "settings" && key != "segments")
            return r.Error("/" + JsonPointerEscape(key), "unknown key '" + key + "'");
    if (root.contains("dt"))
        if (auto e = r.FrameTime(root["dt"], "/dt", script.dt)) return *e;
    if (root.contains("settings")) {
        const Json& settings = root["settings"];
        if (!settings.is_object()) return r.Error("/settings", "expected an object of settings");
        // Booleans, nulls, lists and objects are refused. The object is then copied whole, so each
        // value keeps its JSON type and an integer stays distinct from a float.
        for (const auto& [key, value] : settings.items())
            if (!value.is_number() && !value.is_string())
                return r.Error("/settings/" + JsonPointerEscape(key),
                               "setting '" + key + "': expected a number or a string, got " +
                                   JsonTypeName(value));
        script.settings = settings;
    }
    // The key is required, but an empty list passes and gives a script with no segments.
    if (!root.contains("segments") || !root["segments"].is_array())
        return r.Error("/segments", "expected \"segments\": [...]");
    const Json& segments = root["segments"];
    for (size_t i = 0; i < segments.size(); ++i) {
        const std::string at = "/segments/" + std::to_string(i);
        const Json& s = segments[i];
        if (!s.is_object()) return r.Error(at, "expected a segment object");
        SimSegment segment;
        // The script's frame time is set before the segment's keys are read, so a segment's own
        // "dt" replaces it wherever it stands: with 0.02 for the script and 0.0166 here, the
        // segment runs at 0.0166.
        segment.dt = script.dt;
        for (const auto& [key, value] : s.items()) {
            const std::string k = at + "/" + JsonPointerEscape(key);
            if (key == "ticks") {
                // The integer test guards the conversions after it and also refuses 2.0, which
                // JSON holds as a float. The upper bound keeps the value within an int. A segment
                // without "ticks" has 0 frames.
                if (!value.is_number_integer() || value.get<int64_t>() < 0 ||
                    value.get<int64_t>() > 10'000'000)
                    return r.Error(k, "expected a number of frames (a whole number >= 0)");
                segment.ticks = value.get<int>();
            } else if (key == "dt") {
                if (auto e = r.FrameTime(value, k, segment.dt)) return *e;
            } else if (key == "hold") {
                if (auto e = r.Names(value, k, actions, ActionKind::Button, segment.hold)) return *e;
            } else if (key == "pressed") {
                if (auto e = r.Names(value, k, actions, ActionKind::Button, segment.pressed)) return *e;
            } else if (key == "released") {
                if (auto e = r.Names(value, k, actions, ActionKind::Button, segment.released)) return *e;
            } else if (key == "axes") {
                if (!value.is_object()) return r.Error(k, "expected an object of axis values");
                for (const auto& [axis, v] : value.items()) {
                    const std::string ka = k + "/" + JsonPointerEscape(axis);
                    if (auto e = r.Action(axis, ka, actions, ActionKind::Axis)) return *e;
                    // A value out of range is an error rather than being clamped. The finite test
                    // is needed for a NaN, which would pass the comparison with 1.
                    if (!v.is_number() || !std::isfinite(v.get<double>()) || std::abs(v.get<double>()) > 1.0)
                        return r.Error(ka, "axis '" + axis + "': expected a number from -1 to 1");
                    segment.axes[axis] = v.get<float>();
                }
            } else if (key == "set") {
                if (!value.is_object())
                    return r.Error(k, "expected an object {\"Object/Component.field\": value}");
                for (const auto& [target, v] : value.items()) {
                    const std::string kt = k + "/" + JsonPointerEscape(target);
                    // The last dot ends the component and the last slash before it ends the object
                    // path, so the path may contain slashes itself. In
                    // "Rider/PlayerMainController.pumpMaxSpeed" the slash is at 5 and the dot at
                    // 26, giving "Rider", 20 characters of component, and the field from 27 on.
                    const size_t dot = target.rfind('.');
                    const size_t slash = target.rfind('/', dot);
                    // Besides a missing dot or slash, this refuses an empty object path, an empty
                    // component and an empty field, in that order.
                    if (dot == std::string::npos || slash == std::string::npos || slash == 0 ||
                        dot == slash + 1 || dot + 1 == target.size())
                        return r.Error(kt, "expected \"Object/Component.field\", got \"" + target + "\"");
                    // The value is neither stored nor checked for type here. The pointer kept as
                    // the last member leads back to it in the source.
                    segment.set.push_back(SimFieldSet{target.substr(0, slash),
                                                      target.substr(slash + 1, dot - slash - 1),
                                                      target.substr(dot + 1), kt});
                }
            } else {
                return r.Error(k, "unknown key '" + key +
                                      "' (a segment has ticks, dt, hold, axes, pressed, released, set)");
            }
        }
        script.segments.push_back(std::move(segment));
    }
    return script;
}

// The held actions and the axes apply to every frame of the segment, while the edges apply to the
// first one only; repeating them would press a button again on each frame. Of `previous`, only the
// held set is read.
FrameInput SimScript::FrameOf(const SimSegment& segment, bool first, const FrameInput& previous) {
    FrameInput frame;
    frame.held = segment.hold;
    frame.axes = segment.axes;
    if (!first) return frame;
    // Edges the held sets already show need no mention; the others happened within the frame.
    std::set<std::string> edges(segment.pressed.begin(), segment.pressed.end());
    // Merging both lists into a set handles an action named in both once, and makes the output
    // order alphabetical whatever the script's order.
    edges.insert(segment.released.begin(), segment.released.end());
    auto contains = [](const std::vector<std::string>& list, const std::string& a) {
        return std::find(list.begin(), list.end(), a) != list.end();
    };
    for (const std::string& action : edges) {
        const bool heldBefore = contains(previous.held, action);
        const bool heldNow = contains(frame.held, action);
        // Differing held states already show the edge. If "Trick Up" is pressed but held in
        // neither frame, it went down and up within this one; if held in both, it was let go and
        // pressed again. Which of the two lists named it makes no difference.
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
