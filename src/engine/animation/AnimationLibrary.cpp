/*
 * Turns the JSON files for animation clips and animator controllers into checked, read-only
 * objects that later requests share. A load goes through LoadCached, which looks in a per-type
 * cache first and otherwise opens the file, hands it to the matching parser and stores the result.
 * Parsing stops at the first problem: each helper returns false, the callers pass that up
 * unchanged, and the entry point turns it into the LoadError kept by the one Reader of that parse.
 * Controllers are read in a fixed order (parameters, then each layer's states, then its
 * transitions), because the later parts look up names from the earlier ones.
 */
#include "engine/animation/AnimationLibrary.h"

#include "engine/core/EngineContext.h"
#include "engine/math/Math.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/SceneManager.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace kt {

namespace {

// Reads one data file through the shared reader, naming each value by its pointer and its entry
// ("layer 'Base' state 'Idle'"): "file:line: entry: problem".
class Reader {
public:
    // One Reader serves a whole parse, so the error recorded deep inside a nested helper is still
    // there when the entry point asks for it.
    explicit Reader(const JsonSource& source) : r_(source) {}

    // For problems the typed readers below cannot see, such as a range, a duplicate or an unknown
    // name. Callers return its result directly as their own failure.
    bool Fail(const std::string& pointer, const std::string& entry, const std::string& problem) {
        return At(pointer, entry).Fail(problem);
    }
    LoadError error() const { return r_.Error(); }
    // "missing key 'name'", as every loader says it.
    bool Missing(const std::string& pointer, const std::string& entry, std::string_view key) {
        return At(pointer, entry).Missing(key);
    }

    // The key list holds optional keys as well as required ones, so callers still test the
    // required ones with contains() and report them through Missing.
    bool Object(const Json& j, const std::string& pointer, const std::string& entry,
                std::initializer_list<std::string_view> keys) {
        return At(pointer, entry).Object(j, keys);
    }
    bool Number(const Json& j, const std::string& pointer, const std::string& entry, float& out) {
        return At(pointer, entry).Float(j, out);
    }
    bool Integer(const Json& j, const std::string& pointer, const std::string& entry, int& out) {
        return At(pointer, entry).Int(j, out);
    }
    bool Bool(const Json& j, const std::string& pointer, const std::string& entry, bool& out) {
        return At(pointer, entry).Bool(j, out);
    }
    bool String(const Json& j, const std::string& pointer, const std::string& entry, std::string& out) {
        return At(pointer, entry).String(j, out);
    }
    bool List(const Json& j, const std::string& pointer, const std::string& entry) {
        return At(pointer, entry).List(j);
    }

private:
    // Sets the location before handing out the shared reader. Both values stay set until the next
    // call, so going to r_ directly would report a problem under whatever entry was read last.
    FieldReader& At(const std::string& pointer, const std::string& entry) {
        r_.SetPointer(pointer);
        r_.SetSubject(entry);
        return r_;
    }

    FieldReader r_;
};

// A number as a person would write it: 0.2, not 0.200000.
std::string Num(float v) {
    // Default stream formatting drops trailing zeros and keeps up to six significant digits: 1.5
    // gives "1.5" and a third gives "0.333333".
    std::ostringstream out;
    out << v;
    return out.str();
}

// Extends a JSON pointer by an array position: "/layers" and 2 give "/layers/2".
std::string Index(const std::string& pointer, size_t i) { return pointer + "/" + std::to_string(i); }
// Extends a JSON pointer by an object key: "/layers/0" and "states" give "/layers/0/states". The
// key is escaped because a slash inside it would otherwise read as another level, and bone paths
// contain slashes.
std::string Key(const std::string& pointer, std::string_view key) {
    return pointer + "/" + JsonPointerEscape(key);
}

// ---- Clips -------------------------------------------------------------------------------------------

bool IsNumberList(const Json& j) {
    // An empty array is not a number list. ReadChannel relies on that to reject [] instead of
    // taking it for a bare value.
    if (!j.is_array() || j.empty()) return false;
    for (const Json& v : j)
        if (!v.is_number()) return false;
    return true;
}

// A rotation value: Euler degrees [x, y, z] or a quaternion [x, y, z, w].
bool ReadRotation(Reader& r, const Json& j, const std::string& pointer, const std::string& entry,
                  glm::quat& out) {
    // The element count alone decides the form: three numbers are Euler angles, four a quaternion.
    // Any other count fails here, which also keeps the loop below inside v.
    if (!IsNumberList(j) || (j.size() != 3 && j.size() != 4))
        return r.Fail(pointer, entry,
                      "expected Euler degrees [x, y, z] or a quaternion [x, y, z, w], got " +
                          JsonTypeName(j));
    float v[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < j.size(); ++i)
        if (!r.Number(j[i], Index(pointer, i), entry, v[i])) return false;
    if (j.size() == 3) {
        out = Euler(v[0], v[1], v[2]);
        return true;
    }
    // glm's constructor takes w first while the data puts it last, hence v[3] in front.
    const glm::quat q(v[3], v[0], v[1], v[2]);
    // Quaternions are normalised on load, so hand-written values need not have unit length: [0, 0,
    // 0, 2] has length 2 and becomes [0, 0, 0, 1].
    const float length = glm::length(q);
    // Guards the division below. Written as a negated "greater than" so that a NaN length is
    // refused as well.
    if (!(length > 1e-6f)) return r.Fail(pointer, entry, "the quaternion has no length");
    out = q / length;
    return true;
}

bool ReadPosition(Reader& r, const Json& j, const std::string& pointer, const std::string& entry,
                  glm::vec3& out) {
    // The size test comes before the loop because the loop indexes three elements without asking
    // again.
    if (!IsNumberList(j) || j.size() != 3)
        return r.Fail(pointer, entry, "expected a position [x, y, z], got " + JsonTypeName(j));
    for (int i = 0; i < 3; ++i)
        if (!r.Number(j[static_cast<size_t>(i)], Index(pointer, static_cast<size_t>(i)), entry, out[i]))
            return false;
    return true;
}

// A channel: a bare value (held for the whole clip) or a list of [time, value] keys.
template <class Key, class ReadValue>
bool ReadChannel(Reader& r, const Json& j, const std::string& pointer, const std::string& entry, float length,
                 std::vector<Key>& keys, ReadValue read) {
    // A plain list of numbers can only be a bare value, since a key list holds arrays. It becomes
    // a single key at time 0, which sampling holds before and after, so [0, 90, 0] for a rotation
    // means that pose throughout the clip. The size is left to `read`, which knows how many
    // numbers its channel takes.
    if (IsNumberList(j)) {
        // Key is the template parameter here (a RotationKey or PositionKey) and hides the pointer
        // helper of the same name, so this function can build pointers with Index only.
        Key key{0.0f, {}};
        if (!read(j, pointer, entry, key.value)) return false;
        keys.push_back(key);
        return true;
    }
    if (!j.is_array() || j.empty())
        return r.Fail(pointer, entry,
                      "expected a value or a list of [time, value] keys, got " + JsonTypeName(j));
    // Reached only with a non-empty array, so success here means at least one key was added.
    // ParseAnimationClip counts on that when it looks for bones without keys.
    for (size_t i = 0; i < j.size(); ++i) {
        const std::string at = Index(pointer, i);
        const std::string keyEntry = entry + " key " + std::to_string(i);
        const Json& k = j[i];
        if (!k.is_array() || k.size() != 2)
            return r.Fail(at, keyEntry, "expected [time, value], got " + JsonTypeName(k));
        Key key{0.0f, {}};
        if (!r.Number(k[0], Index(at, 0), keyEntry, key.time)) return false;
        // The small tolerance accepts a last key that rounding put just past the end. In a clip of
        // length 1, a key at 1.000005 passes and one at 1.1 is refused.
        if (key.time < 0.0f || key.time > length + 1e-5f)
            return r.Fail(Index(at, 0), keyEntry,
                          "time " + Num(key.time) + " lies outside the clip (0.." + Num(length) + ")");
        // Times must strictly increase, so two keys never share a time and the span between
        // neighbours is never zero. Times 0, 0.5, 0.5 fail at key 2. The first key has nothing
        // before it to compare with and may start later than 0.
        if (!keys.empty() && !(key.time > keys.back().time))
            return r.Fail(Index(at, 0), keyEntry,
                          "time " + Num(key.time) + " is not after the previous key's " +
                              Num(keys.back().time));
        if (!read(k[1], Index(at, 1), keyEntry, key.value)) return false;
        keys.push_back(key);
    }
    return true;
}

// Checks the form of the path only, not whether such a bone exists. "Model/Hips" passes; "/Model",
// "Model/" and "Model//Hips" do not. The test for empty must come first, because front() and
// back() need a character.
bool ValidBonePath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.back() == '/') return false;
    return path.find("//") == std::string::npos;
}

// ---- Controllers -------------------------------------------------------------------------------------

using Type = AnimatorParameter::Type;
using Mode = AnimatorController::Condition::Mode;

// The article is part of the text because callers place it in mid-sentence, as in "parameter
// 'Grounded' is a bool, a blend needs a float". The switch has no default case, so a compiler can
// warn when a new type is not handled.
const char* TypeName(Type type) {
    switch (type) {
    case Type::Float: return "a float";
    case Type::Int: return "an int";
    case Type::Bool: return "a bool";
    case Type::Trigger: return "a trigger";
    }
    return "?";
}

// Matches the exact spelling, capitals included: "float" is unknown. On failure `out` is left as
// it was.
bool ParseType(const std::string& text, Type& out) {
    static const std::pair<const char*, Type> names[] = {
        {"Float", Type::Float}, {"Int", Type::Int}, {"Bool", Type::Bool}, {"Trigger", Type::Trigger}};
    for (const auto& [name, type] : names)
        if (text == name) {
            out = type;
            return true;
        }
    return false;
}

// Exact spelling, like ParseType. Whether the mode suits the parameter is a separate question,
// answered by ModeFits, so the two mistakes get different messages.
bool ParseMode(const std::string& text, Mode& out) {
    static const std::pair<const char*, Mode> names[] = {
        {"True", Mode::True},         {"False", Mode::False},     {"Equals", Mode::Equals},
        {"NotEqual", Mode::NotEqual}, {"Greater", Mode::Greater}, {"Less", Mode::Less},
        {"Trigger", Mode::Trigger}};
    for (const auto& [name, mode] : names)
        if (text == name) {
            out = mode;
            return true;
        }
    return false;
}

// Bool and trigger modes do not mix with the numeric ones. A float takes only Greater and Less, so
// it cannot be tested for equality; an int can.
bool ModeFits(Mode mode, Type type) {
    switch (type) {
    case Type::Bool: return mode == Mode::True || mode == Mode::False;
    case Type::Trigger: return mode == Mode::Trigger;
    case Type::Int:
        return mode == Mode::Equals || mode == Mode::NotEqual || mode == Mode::Greater || mode == Mode::Less;
    case Type::Float: return mode == Mode::Greater || mode == Mode::Less;
    }
    return false;
}

class ControllerParser {
public:
    // Fills `out` in place through a reference, so `out` must outlive the parser. After a failed
    // Parse it holds whatever was read up to that point and is to be dropped.
    ControllerParser(const JsonSource& source, AnimatorController& out)
        : r(source), c(out), root(source.root()) {}

    bool Parse() {
        if (!r.Object(root, "", "controller", {"parameters", "layers"})) return false;
        // Parameters go first whatever their place in the file, because blend states and
        // conditions look them up by name and check their type while the layers are read.
        if (root.contains("parameters") && !Parameters(root["parameters"], "/parameters")) return false;
        if (!root.contains("layers")) return r.Missing("", "controller", "layers");
        const Json& layers = root["layers"];
        if (!r.List(layers, "/layers", "controller")) return false;
        if (layers.empty()) return r.Fail("/layers", "controller", "needs at least one layer");
        std::set<std::string> names;
        for (size_t i = 0; i < layers.size(); ++i) {
            if (!Layer(layers[i], Index("/layers", i), i)) return false;
            // Layer has just appended the new layer, so back() is the one to check. A duplicate is
            // therefore already in the list when it is found, which does no harm as the whole
            // controller is given up.
            if (!names.insert(c.layers.back().name).second)
                return r.Fail(Index("/layers", i), "layer '" + c.layers.back().name + "'",
                              "the name is used twice");
        }
        return true;
    }

    // Public so that ParseAnimatorController can fetch the error after Parse returns false.
    Reader r;

private:
    bool Parameters(const Json& list, const std::string& pointer) {
        if (!r.List(list, pointer, "parameters")) return false;
        for (size_t i = 0; i < list.size(); ++i) {
            const Json& p = list[i];
            const std::string at = Index(pointer, i);
            // Messages name the entry by number until its name is known, then by name. Layers,
            // states and transitions do the same.
            std::string entry = "parameter " + std::to_string(i);
            if (!r.Object(p, at, entry, {"name", "type", "default"})) return false;
            AnimatorParameter param;
            if (!p.contains("name")) return r.Missing(at, entry, "name");
            if (!r.String(p["name"], Key(at, "name"), entry, param.name)) return false;
            entry = "parameter '" + param.name + "'";
            if (param.name.empty()) return r.Fail(Key(at, "name"), entry, "the name is empty");
            if (!p.contains("type")) return r.Missing(at, entry, "type");
            std::string type;
            if (!r.String(p["type"], Key(at, "type"), entry, type)) return false;
            if (!ParseType(type, param.type))
                return r.Fail(Key(at, "type"), entry,
                              "unknown type '" + type + "' (Float, Int, Bool or Trigger)");
            if (p.contains("default")) {
                const std::string d = Key(at, "default");
                // Each type writes its own default field; without a "default" key the field keeps
                // the value AnimatorParameter starts with. A trigger with a default is refused,
                // not ignored.
                switch (param.type) {
                case Type::Float:
                    if (!r.Number(p["default"], d, entry, param.defaultFloat)) return false;
                    break;
                case Type::Int:
                    if (!r.Integer(p["default"], d, entry, param.defaultInt)) return false;
                    break;
                case Type::Bool:
                    if (!r.Bool(p["default"], d, entry, param.defaultBool)) return false;
                    break;
                case Type::Trigger: return r.Fail(d, entry, "a trigger has no default");
                }
            }
            // Must run before the push below, or the parameter would find itself. Names are unique
            // across types: a Float and a Bool cannot share one.
            for (const AnimatorParameter& other : c.parameters)
                if (other.name == param.name) return r.Fail(at, entry, "declared twice");
            c.parameters.push_back(param);
        }
        return true;
    }

    // The pointer leads into c.parameters and would dangle if that list grew. It is called only
    // while layers are read, when the list is complete. Returns null for an unknown name, which
    // callers report under their own entry.
    const AnimatorParameter* FindParameter(const std::string& name) const {
        for (const AnimatorParameter& p : c.parameters)
            if (p.name == name) return &p;
        return nullptr;
    }

    // Builds the layer in a local and appends it to the controller only once everything in it has
    // been read, so a layer in c.layers is complete.
    bool Layer(const Json& j, const std::string& at, size_t index) {
        std::string entry = "layer " + std::to_string(index);
        if (!r.Object(j, at, entry, {"name", "weight", "blending", "defaultState", "states", "transitions"}))
            return false;
        AnimatorController::Layer layer;
        if (!j.contains("name")) return r.Missing(at, entry, "name");
        if (!r.String(j["name"], Key(at, "name"), entry, layer.name)) return false;
        entry = "layer '" + layer.name + "'";
        if (j.contains("weight")) {
            // Both ends are allowed: 0 and 1 pass, 1.2 fails.
            if (!r.Number(j["weight"], Key(at, "weight"), entry, layer.weight)) return false;
            if (layer.weight < 0.0f || layer.weight > 1.0f)
                return r.Fail(Key(at, "weight"), entry, "the weight must lie in 0..1");
        }
        if (j.contains("blending")) {
            std::string blending;
            if (!r.String(j["blending"], Key(at, "blending"), entry, blending)) return false;
            if (blending == "Override")
                layer.blending = AnimatorController::Layer::Blending::Override;
            else if (blending == "Additive")
                layer.blending = AnimatorController::Layer::Blending::Additive;
            else
                return r.Fail(Key(at, "blending"), entry,
                              "unknown blending '" + blending + "' (Override or Additive)");
        }
        if (!j.contains("states")) return r.Missing(at, entry, "states");
        const Json& states = j["states"];
        if (!r.List(states, Key(at, "states"), entry)) return false;
        if (states.empty()) return r.Fail(Key(at, "states"), entry, "needs at least one state");
        for (size_t i = 0; i < states.size(); ++i) {
            AnimatorController::State state;
            if (!State(states[i], Index(Key(at, "states"), i), entry, i, state)) return false;
            // Compared before the push, so the state is not matched against itself. Unique names
            // let "defaultState" and the transitions mean exactly one state. Another layer may use
            // the same name again.
            for (const auto& other : layer.states)
                if (other.name == state.name)
                    return r.Fail(Index(Key(at, "states"), i), entry + " state '" + state.name + "'",
                                  "the name is used twice");
            layer.states.push_back(std::move(state));
        }
        // One list per state, at the same index as the state, filled or not. It has to follow the
        // loop above, when the number of states is final, and come before the transitions, which
        // index into it.
        layer.stateTransitions.resize(layer.states.size());
        if (j.contains("defaultState")) {
            std::string name;
            if (!r.String(j["defaultState"], Key(at, "defaultState"), entry, name)) return false;
            // Looked up after all states are read, so the default may be any of them, not just an
            // earlier one. The name is turned into an index here.
            layer.defaultState = FindState(layer, name);
            if (layer.defaultState < 0)
                return r.Fail(Key(at, "defaultState"), entry, "no state '" + name + "'");
        }
        if (j.contains("transitions")) {
            const Json& list = j["transitions"];
            if (!r.List(list, Key(at, "transitions"), entry)) return false;
            for (size_t i = 0; i < list.size(); ++i) {
                AnimatorController::Transition t;
                // All states exist by now, so a transition may lead forward or backward in the
                // list. Within one source state, transitions keep their order from the file.
                if (!Transition(list[i], Index(Key(at, "transitions"), i), entry, i, layer, t)) return false;
                // Tested first because kAnyState is a marker and not a position in
                // stateTransitions. In the other branch Transition has already made sure that
                // `from` is a real index.
                if (t.from == AnimatorController::kAnyState)
                    layer.anyStateTransitions.push_back(std::move(t));
                else
                    layer.stateTransitions[static_cast<size_t>(t.from)].push_back(std::move(t));
            }
        }
        c.layers.push_back(std::move(layer));
        return true;
    }

    // Searches the layer still being built, which is not in c.layers yet, so the controller's own
    // FindState could not reach it. Gives -1 when the name is unknown.
    static int FindState(const AnimatorController::Layer& layer, const std::string& name) {
        for (size_t i = 0; i < layer.states.size(); ++i)
            if (layer.states[i].name == name) return static_cast<int>(i);
        return -1;
    }

    // An explicit null means "no clip" and is stored as an empty name. The name is not checked
    // against the files here.
    bool Clip(const Json& j, const std::string& at, const std::string& entry, std::string& out) {
        if (j.is_null()) {
            out.clear();
            return true;
        }
        return r.String(j, at, entry, out);
    }

    // A state plays one clip, blends several, or has neither; in the last case its motions stay
    // empty. `layerEntry` leads each message, so a problem reads as "layer 'Base' state 'Idle'".
    bool State(const Json& j, const std::string& at, const std::string& layerEntry, size_t index,
               AnimatorController::State& state) {
        std::string entry = layerEntry + " state " + std::to_string(index);
        if (!r.Object(j, at, entry, {"name", "clip", "blend", "speed", "loop"})) return false;
        if (!j.contains("name")) return r.Missing(at, entry, "name");
        if (!r.String(j["name"], Key(at, "name"), entry, state.name)) return false;
        entry = layerEntry + " state '" + state.name + "'";
        // "Any State" is reserved because a transition's "from" uses it to mean every state; a
        // real state of that name could not be told apart.
        if (state.name.empty() || state.name == "Any State")
            return r.Fail(Key(at, "name"), entry, "a state needs a name other than \"Any State\"");
        if (j.contains("clip") && j.contains("blend"))
            return r.Fail(at, entry, "give \"clip\" or \"blend\", not both");
        if (j.contains("clip")) {
            // A single clip is stored as a list of one motion, the same shape a blend uses.
            // isBlendTree tells the two apart.
            AnimatorController::Motion motion;
            if (!Clip(j["clip"], Key(at, "clip"), entry, motion.clip)) return false;
            state.motions.push_back(motion);
        } else if (j.contains("blend")) {
            const Json& b = j["blend"];
            const std::string bat = Key(at, "blend");
            if (!r.Object(b, bat, entry + " blend", {"parameter", "motions"})) return false;
            if (!b.contains("parameter")) return r.Missing(bat, entry + " blend", "parameter");
            // Only the name is kept in the state. The lookup that follows is there to check that
            // the parameter exists and is a float.
            if (!r.String(b["parameter"], Key(bat, "parameter"), entry + " blend", state.blendParameter))
                return false;
            const AnimatorParameter* p = FindParameter(state.blendParameter);
            if (!p)
                return r.Fail(Key(bat, "parameter"), entry + " blend",
                              "no parameter '" + state.blendParameter + "'");
            if (p->type != Type::Float)
                return r.Fail(Key(bat, "parameter"), entry + " blend",
                              "parameter '" + p->name + "' is " + TypeName(p->type) +
                                  ", a blend needs a float");
            if (!b.contains("motions")) return r.Missing(bat, entry + " blend", "motions");
            const Json& motions = b["motions"];
            if (!r.List(motions, Key(bat, "motions"), entry + " blend")) return false;
            if (motions.size() < 2)
                return r.Fail(Key(bat, "motions"), entry + " blend", "needs at least two motions");
            for (size_t i = 0; i < motions.size(); ++i) {
                const std::string mat = Index(Key(bat, "motions"), i);
                const std::string mentry = entry + " motion " + std::to_string(i);
                if (!r.Object(motions[i], mat, mentry, {"threshold", "clip"})) return false;
                AnimatorController::Motion motion;
                if (!motions[i].contains("threshold")) return r.Missing(mat, mentry, "threshold");
                if (!r.Number(motions[i]["threshold"], Key(mat, "threshold"), mentry, motion.threshold))
                    return false;
                // Strictly increasing thresholds keep the motions sorted and the gap between
                // neighbours above zero. Thresholds 0, 2, 5 pass; 0, 2, 2 fail at motion 2.
                if (!state.motions.empty() && !(motion.threshold > state.motions.back().threshold))
                    return r.Fail(Key(mat, "threshold"), mentry, "thresholds must increase");
                // "clip" may be left out, which has the same effect as null: the motion keeps its
                // threshold with an empty clip name.
                if (motions[i].contains("clip") &&
                    !Clip(motions[i]["clip"], Key(mat, "clip"), mentry, motion.clip))
                    return false;
                state.motions.push_back(motion);
            }
            state.isBlendTree = true;
        }
        if (j.contains("speed") && !r.Number(j["speed"], Key(at, "speed"), entry, state.speed)) return false;
        // Stored as an enum and not a bool, so a state without "loop" keeps its initial value and
        // an explicit false is recorded as Once.
        if (j.contains("loop")) {
            bool loop = false;
            if (!r.Bool(j["loop"], Key(at, "loop"), entry, loop)) return false;
            state.loop = loop ? AnimatorController::State::Loop::Loop : AnimatorController::State::Loop::Once;
        }
        return true;
    }

    // Resolves both state names to indices in `layer`, whose states must all be read already.
    // Problems found after the names are known carry them, as in "transition 2 (Idle -> Run)".
    bool Transition(const Json& j, const std::string& at, const std::string& layerEntry, size_t index,
                    const AnimatorController::Layer& layer, AnimatorController::Transition& t) {
        std::string entry = layerEntry + " transition " + std::to_string(index);
        if (!r.Object(j, at, entry,
                      {"from", "to", "conditions", "duration", "exitTime", "offset", "canTransitionToSelf"}))
            return false;
        std::string from, to;
        if (!j.contains("from")) return r.Missing(at, entry, "from");
        if (!j.contains("to")) return r.Missing(at, entry, "to");
        if (!r.String(j["from"], Key(at, "from"), entry, from) ||
            !r.String(j["to"], Key(at, "to"), entry, to))
            return false;
        entry += " (" + from + " -> " + to + ")";
        // Handled before the lookup, which would not find it, since no state may have that name.
        // For the same reason "Any State" as a target fails below with "no state".
        if (from == "Any State") {
            t.from = AnimatorController::kAnyState;
        } else {
            t.from = FindState(layer, from);
            if (t.from < 0) return r.Fail(Key(at, "from"), entry, "no state '" + from + "'");
        }
        t.to = FindState(layer, to);
        if (t.to < 0) return r.Fail(Key(at, "to"), entry, "no state '" + to + "'");
        if (j.contains("duration")) {
            if (!r.Number(j["duration"], Key(at, "duration"), entry, t.duration)) return false;
            if (t.duration < 0.0f)
                return r.Fail(Key(at, "duration"), entry, "the duration cannot be negative");
        }
        // hasExitTime records that the key was given, so an exit time of 0 differs from none at
        // all. There is a lower bound only; values above 1 are accepted.
        if (j.contains("exitTime")) {
            if (t.from == AnimatorController::kAnyState)
                return r.Fail(Key(at, "exitTime"), entry, "an Any State transition has no exit time");
            if (!r.Number(j["exitTime"], Key(at, "exitTime"), entry, t.exitTime)) return false;
            if (t.exitTime < 0.0f)
                return r.Fail(Key(at, "exitTime"), entry, "the exit time cannot be negative");
            t.hasExitTime = true;
        }
        if (j.contains("offset")) {
            // Both ends are allowed: 0 and 1 pass, 1.5 fails.
            if (!r.Number(j["offset"], Key(at, "offset"), entry, t.offset)) return false;
            if (t.offset < 0.0f || t.offset > 1.0f)
                return r.Fail(Key(at, "offset"), entry, "the offset must lie in 0..1");
        }
        if (j.contains("canTransitionToSelf") &&
            !r.Bool(j["canTransitionToSelf"], Key(at, "canTransitionToSelf"), entry, t.canTransitionToSelf))
            return false;
        if (j.contains("conditions")) {
            const Json& list = j["conditions"];
            if (!r.List(list, Key(at, "conditions"), entry)) return false;
            for (size_t i = 0; i < list.size(); ++i) {
                AnimatorController::Condition cond;
                if (!Condition(list[i], Index(Key(at, "conditions"), i),
                               entry + " condition " + std::to_string(i), cond))
                    return false;
                t.conditions.push_back(std::move(cond));
            }
        }
        // An empty "conditions" list counts as none. As an Any State transition may not have an
        // exit time, this check means it needs at least one condition.
        if (t.conditions.empty() && !t.hasExitTime)
            return r.Fail(at, entry, "needs conditions or an exit time (it would fire at once, every frame)");
        return true;
    }

    // Finds the parameter first, since its type decides which modes fit, which mode is the default
    // and whether a value belongs here.
    bool Condition(const Json& j, const std::string& at, const std::string& entry,
                   AnimatorController::Condition& cond) {
        if (!r.Object(j, at, entry, {"parameter", "mode", "value"})) return false;
        if (!j.contains("parameter")) return r.Missing(at, entry, "parameter");
        if (!r.String(j["parameter"], Key(at, "parameter"), entry, cond.parameter)) return false;
        const AnimatorParameter* p = FindParameter(cond.parameter);
        if (!p) return r.Fail(Key(at, "parameter"), entry, "no parameter '" + cond.parameter + "'");
        // The type is copied into the condition, so it can be read there without looking the
        // parameter up again.
        cond.type = p->type;
        // Without "mode" the type picks one: True for a bool, Trigger for a trigger, Equals for an
        // int. A float has no default and must name Greater or Less.
        if (j.contains("mode")) {
            std::string mode;
            if (!r.String(j["mode"], Key(at, "mode"), entry, mode)) return false;
            if (!ParseMode(mode, cond.mode))
                return r.Fail(Key(at, "mode"), entry,
                              "unknown mode '" + mode +
                                  "' (True, False, Equals, NotEqual, Greater, Less, Trigger)");
            if (!ModeFits(cond.mode, p->type))
                return r.Fail(Key(at, "mode"), entry,
                              "mode '" + mode + "' does not apply to '" + p->name + "', " +
                                  TypeName(p->type));
        } else if (p->type == Type::Bool) {
            cond.mode = Mode::True;
        } else if (p->type == Type::Trigger) {
            cond.mode = Mode::Trigger;
        } else if (p->type == Type::Int) {
            cond.mode = Mode::Equals;
        } else {
            return r.Fail(at, entry, "a float condition needs a \"mode\" (Greater or Less)");
        }
        // Exactly the numeric types compare against something. A value on a bool or trigger is
        // refused, so {"parameter": "Grounded", "value": false} is an error and not silently read
        // as True.
        const bool needsValue = p->type == Type::Int || p->type == Type::Float;
        if (needsValue && !j.contains("value")) return r.Missing(at, entry, "value");
        if (!needsValue && j.contains("value"))
            return r.Fail(Key(at, "value"), entry,
                          std::string("a condition on ") + TypeName(p->type) + " takes no value");
        // The missing-key check above has to come first, because operator[] on a const JSON object
        // must not be given a key it lacks. An int goes into `value`, a float into `threshold`.
        if (p->type == Type::Int && !r.Integer(j["value"], Key(at, "value"), entry, cond.value)) return false;
        if (p->type == Type::Float && !r.Number(j["value"], Key(at, "value"), entry, cond.threshold))
            return false;
        return true;
    }

    AnimatorController& c;
    const Json& root;
};

// Loaded files, by full path, for the life of the process.
template <class T> std::map<std::string, std::shared_ptr<const T>>& Cache() {
    // Each T has its own static map, so a clip and a controller never meet in one cache. It is
    // created on first use.
    static std::map<std::string, std::shared_ptr<const T>> cache;
    return cache;
}

template <class T, class Parse>
Result<std::shared_ptr<const T>> LoadCached(const std::string& folder, const std::string& name, Parse parse) {
    // Refused before a path is built, which would otherwise point at a file called ".json". States
    // without a clip carry an empty name, so callers can arrive here with one.
    if (name.empty()) return LoadError{"an empty name names no file in content/" + folder};
    EngineContext& engine = EngineContext::Current();
    const std::string relative = folder + "/" + name + ".json";
    const std::string path = engine.ContentPath(relative);
    auto& cache = Cache<T>();
    // The key is the full path, so the same name under another content folder is a separate entry.
    // A hit returns the object loaded earlier without looking at the file again.
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    auto source = JsonSource::Load(path, engine.ContentDisplayPath(relative));
    if (!source) return source.error();
    // Only a successful parse gets as far as the cache. After an error the next request for the
    // same name reads the file anew, so a corrected file can load without a restart.
    Result<T> parsed = parse(source.value(), name);
    if (!parsed) return parsed.error();
    // Held as const because all who ask for the name share this one object. The cache keeps its
    // own reference, so the object stays alive when callers let go of theirs.
    auto shared = std::make_shared<const T>(std::move(parsed).value());
    cache.emplace(path, shared);
    return std::shared_ptr<const T>(shared);
}

} // namespace

// The name comes from the caller, not from the file, whose accepted keys do not include one.
// "length" and "bones" are required; "loop" and "interpolation" keep their defaults when left out.
Result<AnimationClip> ParseAnimationClip(const JsonSource& source, std::string name) {
    Reader r(source);
    AnimationClip clip;
    clip.name = std::move(name);
    const Json& root = source.root();
    if (!r.Object(root, "", "clip", {"length", "loop", "interpolation", "bones"})) return r.error();
    // The comma expression first records the problem, then returns it as the LoadError. The false
    // from Missing is dropped, because this function returns a Result and not a bool.
    if (!root.contains("length")) return (r.Missing("", "clip", "length"), r.error());
    if (!r.Number(root["length"], "/length", "clip", clip.length)) return r.error();
    // Has to be settled before the bones are read, since ReadChannel checks each key time against
    // the length.
    if (!(clip.length > 0.0f)) return (r.Fail("/length", "clip", "the length must be above 0"), r.error());
    if (root.contains("loop") && !r.Bool(root["loop"], "/loop", "clip", clip.loop)) return r.error();
    if (root.contains("interpolation")) {
        std::string mode;
        if (!r.String(root["interpolation"], "/interpolation", "clip", mode)) return r.error();
        if (mode == "linear")
            clip.interpolation = AnimationClip::Interpolation::Linear;
        else if (mode == "smooth")
            clip.interpolation = AnimationClip::Interpolation::Smooth;
        else
            return (
                r.Fail("/interpolation", "clip", "unknown interpolation '" + mode + "' (linear or smooth)"),
                r.error());
    }
    if (!root.contains("bones")) return (r.Missing("", "clip", "bones"), r.error());
    const Json& bones = root["bones"];
    if (!bones.is_object())
        return (r.Fail("/bones", "clip", "expected an object of bone paths, got " + JsonTypeName(bones)),
                r.error());
    // An empty object passes and gives a clip without tracks, which moves nothing.
    for (const auto& [path, channels] : bones.items()) {
        // The path's own slashes are escaped in the pointer: "Model/Hips" becomes
        // "/bones/Model~1Hips", still one level below "/bones".
        const std::string at = Key("/bones", path);
        const std::string entry = "bone '" + path + "'";
        if (!ValidBonePath(path))
            return (
                r.Fail(at, entry, "a bone path names a descendant of the animated object, as \"Model/Hips\""),
                r.error());
        if (!r.Object(channels, at, entry, {"rotation", "position"})) return r.error();
        AnimationClip::Track track;
        track.path = path;
        if (channels.contains("rotation") &&
            !ReadChannel(r, channels["rotation"], Key(at, "rotation"), entry + " rotation", clip.length,
                         track.rotation,
                         [&](const Json& j, const std::string& p, const std::string& e, glm::quat& out) {
                             // The lambda supplies the Reader, which ReadChannel does not pass to
                             // its value reader.
                             return ReadRotation(r, j, p, e, out);
                         }))
            return r.error();
        if (channels.contains("position") &&
            !ReadChannel(r, channels["position"], Key(at, "position"), entry + " position", clip.length,
                         track.position,
                         [&](const Json& j, const std::string& p, const std::string& e, glm::vec3& out) {
                             return ReadPosition(r, j, p, e, out);
                         }))
            return r.error();
        // ReadChannel never succeeds without adding a key, so both lists are empty only if the
        // bone has neither channel. A bone with just one of them is fine.
        if (track.rotation.empty() && track.position.empty())
            return (r.Fail(at, entry, "needs \"rotation\" or \"position\" keys"), r.error());
        clip.tracks.push_back(std::move(track));
    }
    return clip;
}

// The parser writes straight into `controller`, which is returned only if the parse succeeds; a
// half-filled one is dropped with the error.
Result<AnimatorController> ParseAnimatorController(const JsonSource& source, std::string name) {
    AnimatorController controller;
    controller.name = std::move(name);
    ControllerParser parser(source, controller);
    if (!parser.Parse()) return parser.r.error();
    return controller;
}

// The name is relative to the clips folder and has no extension: "Idle" loads
// animation/clips/Idle.json under the content folder.
Result<std::shared_ptr<const AnimationClip>> LoadAnimationClip(const std::string& name) {
    return LoadCached<AnimationClip>("animation/clips", name, ParseAnimationClip);
}

// Loads the controller alone. The clips its states name are not opened, so a wrong clip name does
// not show up here.
Result<std::shared_ptr<const AnimatorController>> LoadAnimatorController(const std::string& name) {
    return LoadCached<AnimatorController>("animation/controllers", name, ParseAnimatorController);
}

// Returns the layer's index or -1. The parser refuses duplicate layer names, so in a parsed
// controller the first match is the only one.
int AnimatorController::FindLayer(std::string_view layerName) const {
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].name == layerName) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindState(int layer, std::string_view stateName) const {
    // The range check lets a caller pass the result of FindLayer on unchecked: an unknown layer's
    // -1 gives -1 here too. The negative test must precede the cast, which would turn -1 into a
    // huge index.
    if (layer < 0 || static_cast<size_t>(layer) >= layers.size()) return -1;
    const auto& states = layers[static_cast<size_t>(layer)].states;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

} // namespace kt
