// Turns a park description into geometry: the meshes of every piece, its grind edges and the rider's
// start, all in the park's space.
//
// Pure and deterministic: no engine, no objects, the same description gives the same bytes. Each piece
// is made in its own frame (see ParkDescription.h) and then turned by its yaw and moved to its position.
// Curves get a segment for every 6 degrees of arc or less; pipes have 12 facets round. Per piece the
// surfaces come as Skate (ground, ramps, decks), Unskatable (sides and backs), one Metal surface per
// grind edge (its pipe), and Crash (posts, cones, bins), leaving out those that are empty.
//
// The same description can also be built coarser (ParkDetail::Coarse): fewer segments on curves and
// round pipes, for drawing the park from afar. Colliders are always made of the default detail.
//
// Copings are steel pipes of kCopingRadius along the lip, standing kCopingRise above the deck, their
// grind edge along the top of the pipe; rails and ledge edges follow the same rule with their radius.
// A rail's or a ledge edge's up is world up; a coping's leans a little towards its ramp (kCopingLean).
#pragma once

#include "engine/core/Result.h"
#include "game/park/ParkDescription.h"
#include "game/park/ParkGeometry.h"

namespace kt {

// How finely curves and round things are cut. The defaults are the ridden geometry's.
struct ParkDetail {
    float maxArcStepDegrees = 6.0f; // a segment for every this many degrees of a transition, or less
    int bowlSegments = 64;          // round a bowl; a multiple of 8, so that rays meet the deck's corners
    int pipeSides = 12;             // facets round copings, rails and ledge edges
    int postSides = 8;              // round rail posts
    int roundSides = 16;            // round cones and bins

    // About half of each: for a park seen from tens of metres away.
    static ParkDetail Coarse() { return {12.0f, 32, 6, 4, 8}; }
};

class ParkGenerator {
public:
    static constexpr float kCopingRadius = 0.03f;  // m, the pipe along a lip or a ledge's edge
    static constexpr float kCopingRise = 0.02f;    // m, the top of that pipe above the deck
    static constexpr float kStartBehindLip = 0.3f; // m, from a lip to the board's centre at the start
    static constexpr float kRunUp = 5.0f;          // m, before a rail or ledge to the start
    static constexpr float kPostRadius = 0.02f;    // m
    static constexpr float kMaxPostSpacing = 2.5f; // m between a rail's posts
    // m from the park's lowest surface down to its last net; a rider that falls this far below every
    // surface has left the world.
    static constexpr float kNetBelow = 5.0f;
    // Degrees a coping's up leans from world up towards the ramp it tops. A grinder's pose follows the
    // up, so it stays small (a skater grinds upright, body over the pipe); it must not be zero, since a
    // flight the coping guides takes the up's level part as the way back into the ramp.
    static constexpr float kCopingLean = 8.0f;

    // The up of a coping whose ramp lies towards the level direction `inward` (unit, y 0).
    static glm::vec3 CopingUp(glm::vec3 inward);

    // Checks the description (ParkDescription::Validate) and makes its geometry. Every detail gives
    // the same surfaces and edges, in the same order, with the same names.
    static Result<ParkGeometry> Build(const ParkDescription& description, const ParkDetail& detail = {});
};

} // namespace kt
