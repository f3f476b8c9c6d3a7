/*
 * Turns a park's JSON tree into a ParkDescription, checking as it reads and stopping at the first
 * problem. Control runs from Load through Parse to one function per section, which wraps each
 * object in a Reader, asks for the keys it knows and refuses the rest. These steps share one
 * FieldReader that holds the current pointer, subject and problem, so pointer and subject are set
 * just before each use. Pieces are read before the start, because the start refers to them by name
 * or number. Validate runs the same piece and start checks on a description without needing its
 * JSON.
 */
#include "game/park/ParkDescription.h"

#include "engine/scene/FieldReader.h"
#include "game/park/ParkChecks.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <set>
#include <utility>

namespace kt {

namespace {

// The type names of data, in the order of PieceShape's alternatives.
constexpr const char* kTypeNames[] = {"flat",     "bank", "quarterPipe", "halfPipe", "bowl", "rail",  "ledge",
                                      "megaRamp", "cone", "bin",         "spine",    "hip",  "kidney"};
// This compares only the lengths. Two names swapped would still compile and make PieceTypeName
// mislabel pieces, so a new alternative needs its name at the matching position, and also a branch
// in ReadShape.
static_assert(std::size(kTypeNames) == std::variant_size_v<PieceShape>);

// A JSON pointer for a field path as the checks write it: "holes[1].size" is "/holes/1/size".
std::string PointerOf(const std::string& field) {
    // Both '.' and '[' open a new step, while ']' is dropped: in "holes[1].size" the '.' after it
    // already supplies the next slash, so writing one for ']' too would leave an empty step. A
    // plain "height" becomes "/height".
    std::string pointer = "/";
    for (char c : field) {
        if (c == '.' || c == '[')
            pointer += '/';
        else if (c != ']')
            pointer += c;
    }
    return pointer;
}

// Reads the keys of one JSON object, remembering which were asked for so that the rest can be refused.
// Values are read and problems phrased by the shared reader `r`, which keeps the first problem for
// every nested reader. Fields are named with `prefix` ("rollIn.") in messages.
class Reader {
public:
    // Only references to the shared reader and the JSON object are kept, so both must outlive this
    // Reader. `pointer` carries no trailing slash, since keys are appended as "/" and the key.
    Reader(FieldReader& r, const Json& object, std::string pointer, std::string subject, std::string prefix)
        : r_(r), object_(object), pointer_(std::move(pointer)), subject_(std::move(subject)),
          prefix_(std::move(prefix)) {}

    bool failed() const { return r_.failed(); }
    const std::string& pointer() const { return pointer_; }
    void SetSubject(std::string subject) { subject_ = std::move(subject); }

    // Each returns false when the value is there but bad, or missing and required.
    bool Float(const char* key, float& out, bool required = true) {
        // Find gives null when an optional key is absent, when a required one is absent, or when a
        // problem was recorded earlier. !failed() is true only in the first case, and `out` then
        // keeps the default it came with. The other typed reads work the same way.
        const Json* value = Find(key, required);
        return value ? AtField(key).Float(*value, out) : !failed();
    }
    bool Floats(const char* key, float* out, size_t count, bool required = true) {
        // Fills `count` floats in a row from `out`. Callers pass the address of a glm vector's x
        // and rely on its components lying side by side; for a flat's vec2 the second number, its
        // z, lands in y.
        const Json* value = Find(key, required);
        return value ? AtField(key).Floats(*value, out, count) : !failed();
    }
    bool Text(const char* key, std::string& out, bool required = true) {
        const Json* value = Find(key, required);
        return value ? AtField(key).String(*value, out) : !failed();
    }
    bool Bool(const char* key, bool& out) {
        const Json* value = Find(key, false);
        return value ? AtField(key).Bool(*value, out) : !failed();
    }
    // A whole number in min..max.
    bool Count(const char* key, int& out, int min, int max) {
        const Json* value = Find(key, false);
        // Every int converts to double exactly, so the limits arrive unrounded. The range is a
        // local passed by address and is valid only during this call.
        const FieldRange range{static_cast<double>(min), static_cast<double>(max), ""};
        return value ? AtField(key).Int(*value, out, &range) : !failed();
    }
    // One of `names` (in the order of the enumeration's members, from `first`).
    template <class E>
    bool Choice(const char* key, E& out, std::initializer_list<const char*> names, int first = 0) {
        std::string text;
        if (!Text(key, text, false)) return false;
        // Empty text means either that the key is missing or that it holds "". Only a missing key
        // keeps the default; "" goes on to the loop and is refused like any other unlisted name.
        if (text.empty() && !Raw(key)) return true;
        // Numbering starts at `first`, so the list must follow the enumeration without gaps.
        // "finish" passes 1 because ParkFinish::Default is 0 and has no name in files: "wood",
        // second in its list, becomes 2, which is ParkFinish::Wood.
        int i = first;
        std::string known;
        for (const char* name : names) {
            if (text == name) {
                out = static_cast<E>(i);
                return true;
            }
            known += (known.empty() ? "\"" : ", \"") + std::string(name) + "\"";
            ++i;
        }
        return Fail(key, "expected one of " + known + ", got \"" + text + "\"");
    }
    // A nested object, read with its own reader; nullopt when it is missing or not an object.
    std::optional<Reader> Object(const char* key) {
        // The key is asked for as required, so nullopt comes with a problem already recorded and
        // callers can simply return false.
        const Json* value = Find(key, true);
        if (!value) return std::nullopt;
        if (!value->is_object()) {
            AtField(key).Expected("an object", *value);
            return std::nullopt;
        }
        return Nested(*value, pointer_ + "/" + JsonPointerEscape(key), prefix_ + key + ".");
    }
    // A reader for a value inside this one, sharing its subject and its reader.
    Reader Nested(const Json& object, std::string pointer, std::string prefix) const {
        // The new reader starts with no keys asked for and needs its own RejectUnknown call; the
        // outer reader's call sees only the key that holds the object. The subject is copied as it
        // stands now, so a later SetSubject on the outer reader does not reach it.
        return Reader(r_, object, std::move(pointer), subject_, std::move(prefix));
    }
    // Looking at a value this way counts as asking for its key, so RejectUnknown will accept it.
    // The caller has to check the value's type itself.
    const Json* Raw(const char* key) { return Find(key, false); }

    // Refuses every key that was not asked for.
    bool RejectUnknown() {
        // Call this after all the reads, since a key not yet asked for counts as unknown. After a
        // failure the reads have stopped early, so the keys left over say nothing about the file.
        if (failed()) return false;
        for (const auto& [key, value] : object_.items())
            if (!asked_.count(key))
                return Complain(pointer_ + "/" + JsonPointerEscape(key),
                                "unknown field '" + prefix_ + key + "'");
        return true;
    }

    // "file:line: piece 2 'west' (quarterPipe) field 'height': problem"
    bool Fail(const std::string& key, const std::string& problem) { return AtField(key).Fail(problem); }
    // For values inside a list, which have no key of their own in this object: pointer and field
    // path are given whole, and neither pointer_ nor prefix_ is added.
    bool FailField(const std::string& pointer, const std::string& field, const std::string& problem) {
        return At(pointer, FieldSubject(field)).Fail(problem);
    }
    // "file:line: piece 2 'west' (quarterPipe): problem"
    bool Complain(const std::string& pointer, const std::string& problem) {
        return At(pointer, subject_).Fail(problem);
    }

private:
    std::string FieldSubject(const std::string& field) const {
        // The top-level reader has an empty subject; its messages then begin with "field" rather
        // than a stray space.
        return (subject_.empty() ? "" : subject_ + " ") + "field '" + field + "'";
    }
    FieldReader& At(const std::string& pointer, std::string subject) {
        // Both are set on every call because nested readers share r_ and leave it aimed at their
        // own values.
        r_.SetPointer(pointer);
        r_.SetSubject(std::move(subject));
        return r_;
    }
    FieldReader& AtField(const std::string& key) {
        // The key is escaped in the pointer but shown as written in the message. In piece 2's
        // "rollIn", key "angle" gives the pointer "/pieces/2/rollIn/angle" and the text "field
        // 'rollIn.angle'".
        return At(pointer_ + "/" + JsonPointerEscape(key), FieldSubject(prefix_ + key));
    }
    const Json* Find(const char* key, bool required) {
        asked_.insert(key);
        // Once a problem is recorded nothing more is looked up, so later reads through any reader
        // sharing r_ return false without touching their outputs.
        if (failed()) return nullptr;
        if (auto it = object_.find(key); it != object_.end()) return &*it;
        // A missing key has no place in the file, so the problem points at the object that lacks
        // it.
        if (required) Complain(pointer_, "missing field '" + prefix_ + key + "'");
        return nullptr;
    }

    FieldReader& r_;
    const Json& object_;
    std::string pointer_;
    std::string subject_;
    std::string prefix_;
    std::set<std::string, std::less<>> asked_;
};

// Picks a branch by type name, fills a local piece and assigns it to `shape` only once its reads
// have succeeded. Ranges of dimensions are left to CheckPiece, which ReadPiece calls later. Keys
// that the type does not use are never asked for here, so the caller's RejectUnknown refuses, for
// example, "flat" on a quarterPipe.
bool ReadShape(Reader& r, const std::string& type, PieceShape& shape) {
    if (type == "flat") {
        FlatPiece p;
        if (!r.Floats("size", &p.size.x, 2)) return false;
        if (const Json* holes = r.Raw("holes")) {
            if (!holes->is_array()) return r.Fail("holes", "expected a list, got " + JsonTypeName(*holes));
            for (size_t i = 0; i < holes->size(); ++i) {
                // The same hole is named in two ways: for the second hole of piece 2, messages say
                // "holes[1]" while the pointer is "/pieces/2/holes/1".
                const std::string index = "[" + std::to_string(i) + "]";
                const std::string pointer = r.pointer() + "/holes/" + std::to_string(i);
                const Json& hole = (*holes)[i];
                if (!hole.is_object())
                    return r.FailField(pointer, "holes" + index,
                                       "expected an object, got " + JsonTypeName(hole));
                FlatHole h;
                // Each hole gets its own reader so that its keys are tracked apart from the flat's
                // and from the other holes'.
                Reader holeReader = r.Nested(hole, pointer, "holes" + index + ".");
                if (!holeReader.Floats("center", &h.center.x, 2) ||
                    !holeReader.Floats("size", &h.size.x, 2) || !holeReader.RejectUnknown())
                    return false;
                p.holes.push_back(h);
            }
        }
        shape = std::move(p);
    } else if (type == "bank") {
        BankPiece p;
        // Without "deck" the value stays 0, which means no deck behind the top.
        if (!r.Float("angle", p.angle) || !r.Float("length", p.length) || !r.Float("width", p.width) ||
            !r.Float("deck", p.deck, false))
            return false;
        shape = p;
    } else if (type == "quarterPipe") {
        QuarterPipePiece p;
        if (!r.Float("radius", p.radius) || !r.Float("height", p.height) || !r.Float("width", p.width) ||
            !r.Float("deck", p.deck))
            return false;
        shape = p;
    } else if (type == "halfPipe") {
        HalfPipePiece p;
        if (!r.Float("radius", p.radius) || !r.Float("height", p.height) || !r.Float("width", p.width) ||
            !r.Float("flat", p.flat) || !r.Float("deck", p.deck))
            return false;
        shape = p;
    } else if (type == "bowl") {
        BowlPiece p;
        if (!r.Float("floorRadius", p.floorRadius) || !r.Float("radius", p.radius) ||
            !r.Float("height", p.height) || !r.Float("deck", p.deck))
            return false;
        shape = p;
    } else if (type == "rail") {
        RailPiece p;
        // Left out, "bend" stays 0, a straight rail, and "radius" stays at 0.025 m.
        if (!r.Float("height", p.height) || !r.Float("length", p.length) || !r.Float("bend", p.bend, false) ||
            !r.Float("radius", p.radius, false))
            return false;
        shape = p;
    } else if (type == "ledge") {
        LedgePiece p;
        // Starting from the default name lets a missing key take the same path as an explicit
        // "both".
        std::string edges = "both";
        if (!r.Float("length", p.length) || !r.Float("width", p.width) || !r.Float("height", p.height) ||
            !r.Text("edges", edges, false))
            return false;
        if (edges == "both")
            p.edges = LedgePiece::Edges::Both;
        else if (edges == "left")
            p.edges = LedgePiece::Edges::Left;
        else if (edges == "right")
            p.edges = LedgePiece::Edges::Right;
        else
            return r.Fail("edges", "expected \"both\", \"left\" or \"right\", got \"" + edges + "\"");
        shape = p;
    } else if (type == "megaRamp") {
        MegaRampPiece p;
        if (!r.Float("width", p.width)) return false;
        auto rollIn = r.Object("rollIn");
        // The reader is tested before it is dereferenced, and it refuses unknown keys itself
        // because r only knows that "rollIn" was asked for. The kicker, landing and end below
        // follow the same pattern.
        if (!rollIn || !rollIn->Float("height", p.rollIn.height) || !rollIn->Float("deck", p.rollIn.deck) ||
            !rollIn->Float("angle", p.rollIn.angle) || !rollIn->Float("transition", p.rollIn.transition) ||
            !rollIn->RejectUnknown())
            return false;
        auto kicker = r.Object("kicker");
        if (!kicker || !kicker->Float("flat", p.kicker.flat) || !kicker->Float("radius", p.kicker.radius) ||
            !kicker->Float("height", p.kicker.height) || !kicker->RejectUnknown())
            return false;
        if (!r.Float("gap", p.gap)) return false;
        auto landing = r.Object("landing");
        if (!landing || !landing->Float("height", p.landing.height) ||
            !landing->Float("deck", p.landing.deck) || !landing->Float("angle", p.landing.angle) ||
            !landing->Float("transition", p.landing.transition) || !landing->RejectUnknown())
            return false;
        if (!r.Float("runOut", p.runOut)) return false;
        // Here "quarterPipe" is a key holding an object, not a piece type. It takes no width of
        // its own; the single "width" read above belongs to the whole ramp.
        auto end = r.Object("quarterPipe");
        if (!end || !end->Float("radius", p.quarterPipe.radius) ||
            !end->Float("height", p.quarterPipe.height) || !end->Float("deck", p.quarterPipe.deck) ||
            !end->RejectUnknown())
            return false;
        shape = p;
    } else if (type == "spine") {
        SpinePiece p;
        if (!r.Float("radius", p.radius) || !r.Float("height", p.height) || !r.Float("width", p.width) ||
            !r.Float("top", p.top))
            return false;
        shape = p;
    } else if (type == "hip") {
        HipPiece p;
        if (!r.Float("radius", p.radius) || !r.Float("height", p.height) || !r.Float("width", p.width) ||
            !r.Float("deck", p.deck) || !r.Float("angle", p.angle))
            return false;
        shape = p;
    } else if (type == "kidney") {
        KidneyPiece p;
        if (!r.Float("floorRadius", p.floorRadius) || !r.Float("radius", p.radius) ||
            !r.Float("height", p.height) || !r.Float("deck", p.deck) || !r.Float("spacing", p.spacing))
            return false;
        shape = p;
    } else if (type == "cone") {
        ConePiece p;
        if (!r.Float("radius", p.radius) || !r.Float("height", p.height)) return false;
        shape = p;
    } else if (type == "bin") {
        BinPiece p;
        if (!r.Float("radius", p.radius) || !r.Float("height", p.height)) return false;
        shape = p;
    } else {
        std::string known;
        for (const char* name : kTypeNames)
            known += (known.empty() ? "" : ", ") + std::string(name);
        return r.Fail("type", "unknown piece type '" + type + "' (known: " + known + ")");
    }
    return true;
}

bool ExpectList(FieldReader& fr, const Json& value) {
    fr.SetPointer("/pieces");
    fr.SetSubject("field 'pieces'");
    return fr.List(value);
}

// An object at `pointer`, named `subject` in the message when it is not one.
bool ExpectObject(FieldReader& fr, const Json& value, const std::string& pointer,
                  const std::string& subject) {
    // Pointer and subject are set before the test so that Expected reports this value and not the
    // one read last.
    fr.SetPointer(pointer);
    fr.SetSubject(subject);
    return value.is_object() || fr.Expected("an object", value);
}

// A problem the park checks find, at the field they name.
bool FailCheck(FieldReader& fr, const std::string& pointer, const std::string& subject,
               const park_checks::Problem& problem) {
    // A check names its field relative to the piece or start, so the place is the two joined:
    // "/pieces/2" and "rollIn.transition" give "/pieces/2/rollIn/transition".
    fr.SetPointer(pointer + PointerOf(problem.field));
    fr.SetSubject(subject + " field '" + problem.field + "'");
    return fr.Fail(problem.text);
}

// `index` must equal the number of pieces already in `park`, since the new piece is appended and
// then checked under that index. Parse keeps to this by reading the list in order from 0.
bool ReadPiece(FieldReader& fr, const Json& value, size_t index, ParkDescription& park) {
    const std::string pointer = "/pieces/" + std::to_string(index);
    const std::string bare = "piece " + std::to_string(index);
    if (!ExpectObject(fr, value, pointer, bare)) return false;
    ParkPiece piece;
    std::string type;
    Reader r(fr, value, pointer, bare, "");
    // Type and name come first because the fuller subject is built from them; a problem in either
    // is reported under the bare "piece 2".
    if (!r.Text("type", type) || !r.Text("name", piece.name, false)) return false;
    // Every later message names the piece by its type and name.
    const std::string subject =
        bare + (piece.name.empty() ? "" : " '" + piece.name + "'") + " (" + type + ")";
    // Describe could not supply this text yet: until ReadShape has run, `shape` holds its default
    // first alternative, so every piece would be called a flat.
    r.SetSubject(subject);
    if (!r.Floats("position", &piece.position.x, 3, false) || !r.Float("yaw", piece.yaw, false) ||
        !r.Choice("finish", piece.finish, {"concrete", "wood", "metal"}, 1))
        return false;
    // RejectUnknown has to follow ReadShape, which asks for the keys that belong to the type.
    if (!ReadShape(r, type, piece.shape) || !r.RejectUnknown()) return false;
    // The piece goes in before its check because CheckPiece finds it through the park and compares
    // its name with earlier pieces. If the check fails, the piece stays in `park`, but Parse then
    // returns the error instead of the park.
    park.pieces.push_back(std::move(piece));
    if (auto problem = park_checks::CheckPiece(park, index)) return FailCheck(fr, pointer, subject, *problem);
    return true;
}

bool ReadStart(FieldReader& fr, const Json& value, ParkDescription& park) {
    const std::string pointer = "/start";
    if (!ExpectObject(fr, value, pointer, "start")) return false;
    Reader r(fr, value, pointer, "start", "");
    ParkStart start;
    // The keys asked for depend on the form used. With "piece", a "position" or "yaw" beside it is
    // refused as unknown; with "position", a "side" is.
    if (const Json* piece = r.Raw("piece")) {
        if (piece->is_string()) {
            const std::string name = piece->get<std::string>();
            // `!start.piece` asks whether an index has been set, not whether it is zero, so a
            // match at piece 0 also ends the search.
            for (size_t i = 0; i < park.pieces.size() && !start.piece; ++i)
                if (park.pieces[i].name == name) start.piece = i;
            if (!start.piece) return r.Fail("piece", "no piece is named '" + name + "'");
        } else if (piece->is_number_integer() || piece->is_number_unsigned()) {
            const int64_t i = piece->get<int64_t>();
            // Valid numbers run from 0 to one less than the piece count: with three pieces, 2 is
            // accepted and 3 refused, and with none every number is refused. A number written as
            // 1.0 is not an integer in JSON terms here and falls to the branch below.
            if (i < 0 || i >= static_cast<int64_t>(park.pieces.size()))
                return r.Fail("piece", "expected a piece number below " + std::to_string(park.pieces.size()) +
                                           ", got " + std::to_string(i));
            start.piece = static_cast<size_t>(i);
        } else {
            return r.Fail("piece", "expected a piece's name or number, got " + JsonTypeName(*piece));
        }
        std::string side;
        if (!r.Text("side", side, false)) return false;
        if (side == "front")
            start.side = ParkStart::Side::Front;
        else if (!side.empty() && side != "back")
            return r.Fail("side", "expected \"back\" or \"front\", got \"" + side + "\"");
        // The piece index is set by now, as both branches above either set it or return. Even
        // "back", the default, is refused on other shapes when it is written out.
        if (!side.empty() && !std::holds_alternative<HalfPipePiece>(park.pieces[*start.piece].shape))
            return r.Fail("side", "only a half pipe has sides to start on");
    } else if (r.Raw("position")) {
        if (!r.Floats("position", &start.position.x, 3) || !r.Float("yaw", start.yaw, false)) return false;
    } else {
        return r.Complain(pointer, "expected a \"piece\" or a \"position\"");
    }
    if (!r.RejectUnknown()) return false;
    // Stored before the check, because CheckStart reads the start from the park.
    park.start = start;
    if (auto problem = park_checks::CheckStart(park)) return FailCheck(fr, pointer, "start", *problem);
    return true;
}

bool ReadSurroundings(FieldReader& fr, const Json& value, ParkDescription& park) {
    const std::string pointer = "/surroundings";
    if (!ExpectObject(fr, value, pointer, "surroundings")) return false;
    Reader r(fr, value, pointer, "surroundings", "");
    // Values are written straight into the park, whose member defaults stand for the keys left
    // out. A failure part way leaves some changed, but Parse then gives up the whole park.
    ParkSurroundings& s = park.surroundings;
    // The && chain stops at the first failure and ends with RejectUnknown, once all five keys have
    // been asked for.
    return r.Choice("ground", s.ground, {"grass", "asphalt"}) && r.Bool("fence", s.fence) &&
           r.Bool("wall", s.wall) && r.Count("benches", s.benches, 0, ParkSurroundings::kMaxBenches) &&
           r.Count("trees", s.trees, 0, ParkSurroundings::kMaxTrees) && r.RejectUnknown();
}

bool ReadCameraSpots(FieldReader& fr, const Json& value, ParkDescription& park) {
    fr.SetPointer("/cameraSpots");
    fr.SetSubject("field 'cameraSpots'");
    if (!fr.List(value)) return false;
    for (size_t i = 0; i < value.size(); ++i) {
        const std::string pointer = "/cameraSpots/" + std::to_string(i);
        const std::string subject = "camera spot " + std::to_string(i);
        if (!ExpectObject(fr, value[i], pointer, subject)) return false;
        Reader r(fr, value[i], pointer, subject, "");
        ParkCameraSpot spot;
        if (!r.Floats("position", &spot.position.x, 3) || !r.Floats("lookAt", &spot.lookAt.x, 3) ||
            !r.RejectUnknown())
            return false;
        // Ten times 1000 m, so 10000 m. The limit holds for each coordinate by itself in either
        // direction: -10000 passes, and 10001 is refused.
        constexpr float kFarthest = 10.0f * ParkDescription::kMaxLength;
        for (const auto& [field, point] :
             {std::pair{"position", spot.position}, std::pair{"lookAt", spot.lookAt}})
            if (std::abs(point.x) > kFarthest || std::abs(point.y) > kFarthest ||
                std::abs(point.z) > kFarthest)
                return r.Fail(field,
                              "a coordinate is beyond " + std::to_string(static_cast<int>(kFarthest)) + " m");
        park.cameraSpots.push_back(spot);
    }
    return true;
}

} // namespace

// The variant's index is used directly as the position in kTypeNames, so this depends on the two
// orders matching.
const char* PieceTypeName(const PieceShape& shape) { return kTypeNames[shape.index()]; }

// A piece does not know its place in the park, so the caller passes the index, counted from 0.
// ReadPiece builds the same wording by hand; keep the two alike so that files and descriptions
// made in code are reported the same way.
std::string ParkPiece::Describe(size_t index) const {
    return "piece " + std::to_string(index) + (name.empty() ? "" : " '" + name + "'") + " (" +
           PieceTypeName(shape) + ")";
}

Result<ParkDescription> ParkDescription::Load(const std::string& path, std::string displayName) {
    auto source = JsonSource::Load(path, std::move(displayName));
    // A failure to load the source is passed on as it is, before any park is built.
    if (!source) return source.error();
    return Parse(source.value());
}

Result<ParkDescription> ParkDescription::Parse(const JsonSource& source) {
    ParkDescription park;
    // The name is kept so that a later Validate names the same source in its messages.
    park.source = source.name();
    const Json& root = source.root();
    FieldReader fr(source);
    if (!ExpectObject(fr, root, "", "")) return fr.Error();
    Reader top(fr, root, "", "", "");
    const Json* pieces = top.Raw("pieces");
    // Complain records the problem and its result is dropped by the comma; Error then hands that
    // problem back.
    if (!pieces) return (top.Complain("", "missing field 'pieces'"), fr.Error());
    if (!ExpectList(fr, *pieces)) return fr.Error();
    for (size_t i = 0; i < pieces->size(); ++i)
        if (!ReadPiece(fr, (*pieces)[i], i, park)) return fr.Error();
    // An absent section is skipped: `start` stays empty, the surroundings keep their defaults and
    // the list of camera spots stays empty.
    if (const Json* start = top.Raw("start"))
        if (!ReadStart(fr, *start, park)) return fr.Error();
    if (const Json* surroundings = top.Raw("surroundings"))
        if (!ReadSurroundings(fr, *surroundings, park)) return fr.Error();
    if (const Json* spots = top.Raw("cameraSpots"))
        if (!ReadCameraSpots(fr, *spots, park)) return fr.Error();
    // This comes last, when all four sections have been asked for, so an unknown top-level key is
    // reported only if the sections themselves are sound.
    if (!top.RejectUnknown()) return fr.Error();
    return park;
}

Status ParkDescription::Validate() const {
    // A description made in code may have no source; its messages then begin with "park".
    const std::string where = source.empty() ? std::string("park") : source;
    for (size_t i = 0; i < pieces.size(); ++i)
        if (auto problem = park_checks::CheckPiece(*this, i))
            return LoadError{where + ": " + pieces[i].Describe(i) + " field '" + problem->field +
                             "': " + problem->text};
    if (auto problem = park_checks::CheckStart(*this))
        return LoadError{where + ": start field '" + problem->field + "': " + problem->text};
    // The limits are the constants ReadSurroundings uses, so files and code obey the same ones.
    // Both ends are allowed: 32 benches pass, while 33 gives "surroundings field 'benches': 33 is
    // outside 0 to 32".
    const auto count = [&](const char* field, int v, int max) -> Status {
        if (v >= 0 && v <= max) return Success();
        return LoadError{where + ": surroundings field '" + field + "': " + std::to_string(v) +
                         " is outside 0 to " + std::to_string(max)};
    };
    if (Status s = count("benches", surroundings.benches, ParkSurroundings::kMaxBenches); !s) return s;
    if (Status s = count("trees", surroundings.trees, ParkSurroundings::kMaxTrees); !s) return s;
    return Success();
}

} // namespace kt
