// The makers of each kind of piece, in the piece's own frame, for ParkGenerator. Profile pieces (flat,
// bank, quarter pipe, spine, hip, half pipe, mega ramp) are in ParkGenerator_Profiles.cpp; round and boxy
// ones (bowl, rail, ledge, cone, bin) in ParkGenerator_Round.cpp.
#pragma once

#include "game/park/ParkDescription.h"
#include "game/park/ParkGenerator.h"
#include "game/park/ParkGeometry.h"

#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace kt::park_pieces {

struct PieceEdge {
    std::string role; // the object's name after the piece's label: "Coping", "Coping Front", "Rail"
    ParkGrindEdge edge;
    ParkSurface pipe;
};

// Where the rider's board starts on a piece: its centre, and the heading in degrees about up.
struct StartPose {
    glm::vec3 position{0.0f};
    float yaw = 0.0f;
};

// What one piece makes, before it is placed.
struct PieceParts {
    ParkDetail detail; // how finely to cut curves, read by the makers
    ParkSurface skate, walls, crash;
    std::vector<PieceEdge> edges;
    // The piece's start; a half pipe gives its back deck's and then its front deck's.
    std::vector<StartPose> starts;
};

// A straight pipe of `radius` whose top runs from `topFrom` to `topTo`, with its grind edge along that
// top; `role` names it.
void AddStraightEdge(PieceParts& parts, std::string role, GrindSpline::SplineType type, glm::vec3 topFrom,
                     glm::vec3 topTo, float radius, glm::vec3 up = glm::vec3(0.0f, 1.0f, 0.0f));
// The same along any line of horizontal runs (the pipe's top, as grind points), round when `closed`.
void AddEdge(PieceParts& parts, std::string role, GrindSpline::SplineType type, std::vector<glm::vec3> top,
             float radius, bool closed, std::vector<glm::vec3> ups = {});

// The railing of a deck at height `y` across the piece's width (x within ±`halfWidth`), whose open back
// edge is at `backZ` and whose lip is at `lipZ` (ParkGenerator::kRailingAbove and the rest); nothing for
// a deck lower than kRailingAbove.
void AddDeckRailing(PieceParts& parts, float halfWidth, float y, float backZ, float lipZ);

void Make(const FlatPiece& piece, PieceParts& parts);
void Make(const BankPiece& piece, PieceParts& parts);
void Make(const QuarterPipePiece& piece, PieceParts& parts);
void Make(const SpinePiece& piece, PieceParts& parts);
void Make(const HipPiece& piece, PieceParts& parts);
void Make(const HalfPipePiece& piece, PieceParts& parts);
void Make(const MegaRampPiece& piece, PieceParts& parts);
void Make(const BowlPiece& piece, PieceParts& parts);
void Make(const KidneyPiece& piece, PieceParts& parts);
void Make(const RailPiece& piece, PieceParts& parts);
void Make(const LedgePiece& piece, PieceParts& parts);
void Make(const ConePiece& piece, PieceParts& parts);
void Make(const BinPiece& piece, PieceParts& parts);

} // namespace kt::park_pieces
