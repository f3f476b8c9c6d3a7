// Park descriptions: the pieces of a skate park and where the rider starts.
//
// A description is data, kept in content/parks/NAME.json (content/scenes/README.md documents the
// shipped ones), or made in code. Each piece stands with its origin on the ground at `position`, turned
// by `yaw` degrees about up (a positive yaw swings the piece's forward, +z, towards +x), and carries its
// own dimensions in metres and degrees. Every piece is laid out in its own frame, x across and z along:
//
//   flat          a rectangle `size` (x, z) centred on the origin, facing up, less any `holes`
//                 (rectangles in the flat's frame) where other pieces bring their own floor.
//   bank          a plane rising towards +z at `angle` over the horizontal run `length`, `width` across,
//                 its foot on the x axis; an optional flat `deck` behind the top.
//   quarterPipe   a circular transition of `radius` from the x axis, rising towards +z to `height`
//                 (at most the radius), `width` across; a flat `deck` behind the lip; a coping along
//                 the lip.
//   halfPipe      two quarter pipes facing each other across a flat bottom of length `flat` centred
//                 on the origin: the "front" one rises towards +z, the "back" one towards -z.
//   bowl          round, centred on the origin: a floor of `floorRadius`, a transition of `radius` up
//                 to `height`, a square deck round the lip at least `deck` wide, a closed coping.
//   kidney        two bowls alike (`floorRadius`, `radius`, `height`, `deck`) whose axes stand `spacing`
//                 apart along x about the origin, merged: each keeps its own side of the plane x = 0,
//                 one closed coping runs round both lips.
//   rail          a round rail whose top is at `height`, `length` long from the origin towards +z,
//                 bending by `bend` degrees (positive towards +x) over its length, on posts.
//   ledge         a box `length` along +z from the origin, `width` across, `height` high, with a
//                 grindable steel edge along the top of each long side (or of one, by `edges`).
//   megaRamp      towards +z: a deck and a steep roll-in, a kicker, a gap, a landing and a quarter
//                 pipe at the end.
//   spine         two quarter pipes back to back, `width` across: a transition of `radius` rising
//                 towards +z from the origin to `height`, a narrow top `top` long with a coping on
//                 each of its edges, and the same transition falling away beyond it.
//   hip           two quarter pipes of `radius` up to `height` with decks `deck` deep, turned
//                 `angle` degrees apart, meeting at a convex ridge that rises along +z from the
//                 origin: the right one rises towards +z turned angle/2 towards +x, the left one
//                 turned as far towards -x; each runs `width` along its foot from the ridge.
//   cone, bin     crash objects: a traffic cone and a round bin of `radius` and `height`.
//
// The file:
//     {"pieces": [{"type": "quarterPipe", "name": "west", "position": [0, 0, 0], "yaw": 90,
//                  "radius": 3, "height": 2.6, "width": 8, "deck": 3}, ...],
//      "start": {"piece": "west"}}          (or {"piece": 0}, or {"position": [x, y, z], "yaw": 90})
// Every dimension a piece has is required; "name", "position", "yaw", "finish" and the values noted
// below are optional.
//
// Two things change only how the park is drawn, never its shape or its colliders: a piece's "finish"
// ("concrete", "wood" or "metal"; by default flats, bowls and ledges are concrete, ramps painted wood,
// rails steel) and the file's "surroundings", the ground, fence, benches, trees and wall round the
// park (see ParkSurroundings), and the file's "cameraSpots", places for a fixed camera:
//     "cameraSpots": [{"position": [x, y, z], "lookAt": [x, y, z]}, ...]
// which, when given, replace the spots the generator places round the park (ParkGenerator.h). Unknown keys,
// wrong types and values out of range are refused with the file, the line and the piece.
#pragma once

#include "engine/core/Result.h"
#include "engine/scene/JsonSource.h"
#include "game/park/ParkGeometry.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kt {

struct FlatHole {
    glm::vec2 center{0.0f}; // m, in the flat's frame (x, z)
    glm::vec2 size{0.0f};   // m, edge lengths (x, z), > 0, inside the flat
};

struct FlatPiece {
    glm::vec2 size{0.0f}; // m (x, z), > 0
    std::vector<FlatHole> holes;
};

struct BankPiece {
    float angle = 0.0f;  // degrees from level, 0 < angle <= 60
    float length = 0.0f; // m, horizontal run from foot to top, > 0
    float width = 0.0f;  // m, > 0
    float deck = 0.0f;   // m behind the top, >= 0 (optional; 0 for none)
};

struct QuarterPipePiece {
    float radius = 0.0f; // m, > 0
    float height = 0.0f; // m, 0 < height <= radius
    float width = 0.0f;  // m, > 0
    float deck = 0.0f;   // m behind the lip, >= kMinDeck
};

struct HalfPipePiece {
    float radius = 0.0f; // m, of both transitions, > 0
    float height = 0.0f; // m, 0 < height <= radius
    float width = 0.0f;  // m, > 0
    float flat = 0.0f;   // m, flat bottom between the two transitions, >= 0
    float deck = 0.0f;   // m behind each lip, >= kMinDeck
};

struct BowlPiece {
    float floorRadius = 0.0f; // m, > 0
    float radius = 0.0f;      // m, the transition's, > 0
    float height = 0.0f;      // m, 0 < height <= radius
    float deck = 0.0f;        // m, the narrowest part of the square deck round the lip, >= kMinDeck
};

struct RailPiece {
    float height = 0.0f;   // m, top of the rail above the ground, > 2 * radius
    float length = 0.0f;   // m along the rail, > 0
    float bend = 0.0f;     // degrees turned over the length, |bend| <= 180 (optional)
    float radius = 0.025f; // m, the pipe's, 0.01..0.1 (optional)
};

struct LedgePiece {
    enum class Edges { Both, Left, Right }; // Left is the -x side
    float length = 0.0f;                    // m, > 0
    float width = 0.0f;                     // m, > 0
    float height = 0.0f;                    // m, > 0
    Edges edges = Edges::Both;              // optional: "both", "left", "right"
};

struct MegaRampPiece {
    struct RollIn {
        float height = 0.0f;     // m, of the start deck, > 0
        float deck = 0.0f;       // m, the start deck's length, >= kMinDeck
        float angle = 0.0f;      // degrees, of the roll-in slope, 0 < angle <= 70
        float transition = 0.0f; // m, radius of the curve from the slope to the flat, > 0
    };
    struct Kicker {
        float flat = 0.0f;   // m of flat between the roll-in and the kicker, >= 0
        float radius = 0.0f; // m, > 0
        float height = 0.0f; // m, 0 < height < radius
    };
    struct Landing {
        float height = 0.0f;     // m, of the landing deck (the knuckle), > 0
        float deck = 0.0f;       // m, the landing deck's length, >= 0
        float angle = 0.0f;      // degrees, of the landing slope, 0 < angle <= 70
        float transition = 0.0f; // m, radius of the curve from the slope to the run-out, > 0
    };
    struct End {
        float radius = 0.0f; // m, > 0
        float height = 0.0f; // m, 0 < height <= radius
        float deck = 0.0f;   // m behind the lip, >= kMinDeck
    };
    float width = 0.0f; // m, > 0
    RollIn rollIn;
    Kicker kicker;
    float gap = 0.0f; // m, horizontal, from the kicker's lip to the landing deck, >= 0
    Landing landing;
    float runOut = 0.0f; // m of flat between the landing and the quarter pipe, >= 0
    End quarterPipe;
};

struct SpinePiece {
    float radius = 0.0f; // m, of both transitions, > 0
    float height = 0.0f; // m, 0 < height <= radius
    float width = 0.0f;  // m, > 0
    float top = 0.0f;    // m between the two lips, >= kMinSpineTop
};

struct KidneyPiece {
    float floorRadius = 0.0f; // m, of each lobe, > 0
    float radius = 0.0f;      // m, the transition's, > 0
    float height = 0.0f;      // m, 0 < height <= radius
    float deck = 0.0f;        // m, the narrowest part of the deck round the lips, >= kMinDeck
    float spacing = 0.0f;     // m between the lobes' axes: > 0, leaving the lips 1 m of overlap at most
};

struct HipPiece {
    float radius = 0.0f; // m, of both transitions, > 0
    float height = 0.0f; // m, 0 < height <= radius
    float width = 0.0f;  // m along each foot from the ridge; the far side stands clear of the ridge
    float deck = 0.0f;   // m behind each lip, >= kMinDeck
    float angle = 0.0f;  // degrees between the two ramps' headings, 20..160
};

struct ConePiece {
    float radius = 0.0f; // m, of the base, > 0
    float height = 0.0f; // m, > 0
};

struct BinPiece {
    float radius = 0.0f; // m, > 0
    float height = 0.0f; // m, > 0
};

using PieceShape =
    std::variant<FlatPiece, BankPiece, QuarterPipePiece, HalfPipePiece, BowlPiece, RailPiece, LedgePiece,
                 MegaRampPiece, ConePiece, BinPiece, SpinePiece, HipPiece, KidneyPiece>;

// The type names of data, in the order of PieceShape's alternatives.
const char* PieceTypeName(const PieceShape& shape);

// What a piece looks like when drawn; Default picks by the piece's type.
enum class ParkFinish : uint8_t { Default, Concrete, Wood, Metal };

struct ParkPiece {
    std::string name;         // optional; unique within the park when given
    glm::vec3 position{0.0f}; // m, the piece's origin, in the park's space
    float yaw = 0.0f;         // degrees about up
    PieceShape shape;
    ParkFinish finish = ParkFinish::Default;

    // How messages name the piece: "piece 2 'west' (quarterPipe)".
    std::string Describe(size_t index) const;
};

struct ParkStart {
    // Without a piece, `position` and `yaw` give the pose in the park's space.
    std::optional<size_t> piece;
    // Which deck of a half pipe: the back one (-z) or the front one (+z).
    enum class Side { Back, Front };
    Side side = Side::Back;
    glm::vec3 position{0.0f};
    float yaw = 0.0f;
};

// What is drawn round the park, outside everything ridden, with no colliders:
//     "surroundings": {"ground": "grass", "fence": true, "wall": true, "benches": 4, "trees": 12}
// every key optional, these being the defaults.
struct ParkSurroundings {
    static constexpr int kMaxBenches = 32;
    static constexpr int kMaxTrees = 64;
    enum class Ground : uint8_t { Grass, Asphalt };
    Ground ground = Ground::Grass; // beyond the paved strip round the park
    bool fence = true;             // round the park, with a gap to walk in on its -z side
    bool wall = true;              // a low concrete wall along the +z side
    int benches = 4;               // 0..kMaxBenches, along the -z, -x and +x sides
    int trees = 12;                // 0..kMaxTrees, outside the fence
};

struct ParkDescription {
    // Decks behind copings leave at least this much room (m), so the rider fits behind the lip.
    static constexpr float kMinDeck = 0.5f;
    // A spine's top keeps its two copings apart (m).
    static constexpr float kMinSpineTop = 0.1f;
    // No dimension exceeds this (m), nor a coordinate ten times it: far beyond any park, and well
    // inside what a float holds to a millimetre.
    static constexpr float kMaxLength = 1000.0f;
    static constexpr size_t kMaxHoles = 16;

    std::string source; // how messages name the description ("content/parks/halfpipe.json"); may be empty
    std::vector<ParkPiece> pieces;
    // When empty, the rider starts at the first piece that has a start.
    std::optional<ParkStart> start;
    ParkSurroundings surroundings;
    // When empty, the generator places them.
    std::vector<ParkCameraSpot> cameraSpots;

    // Reads and checks a park file; `displayName` is how messages name it (default: the path).
    static Result<ParkDescription> Load(const std::string& path, std::string displayName = {});
    static Result<ParkDescription> Parse(const JsonSource& source);

    // Checks the values (a description made in code; files are checked as they are read):
    // "content/parks/x.json: piece 2 'west' (quarterPipe) field 'height': must not exceed the radius 3,
    // got 3.5".
    Status Validate() const;
};

} // namespace kt
