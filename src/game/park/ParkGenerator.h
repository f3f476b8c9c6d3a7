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
//
// Round the pieces lies ground: a Skate surface at y = 0 from the ridden area's edge out to
// kGroundRound, "surroundings Ground", under what is drawn there, so that rolling out of the park or off
// the back of a deck at its edge always ends on something solid. Below everything hangs the net.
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
    // A raised deck's railing: along its open back edge and down its sides to short of the lip, a
    // steel rail on posts (layer Crash), so that a rider rolling back over the deck is stopped there
    // instead of dropping off. Decks lower than kRailingAbove over the ground have none.
    static constexpr float kRailingAbove = 1.0f;      // m, the lowest deck that gets one
    static constexpr float kRailingHeight = 1.0f;     // m, the top rail's centre over the deck
    static constexpr float kRailingInset = 0.1f;      // m in from the deck's edges
    static constexpr float kRailingClearOfLip = 0.8f; // m from the lip to the sides' ends: grinds pass
    static constexpr float kRailingRadius = 0.025f;   // m, rails and posts

    // m from the ridden area's edge out to the edge of the ground round it (a paved strip and grass
    // are drawn there): a rider who rolls out of the park rides on over solid ground.
    static constexpr float kGroundRound = 156.0f;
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
