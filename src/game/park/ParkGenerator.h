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
// Camera spots (PlaceCameraSpots): round every piece that is ridden on (not flats, cones or bins; the
// start where there is none), places on the ground or a deck at kSpotEyeHeight, kSpotMargins out from
// the piece's footprint beside the middle of each side and at each corner, the sides across the
// piece (the view along a ramp's profile) first. A place is kept where solid ground or a deck is
// below it, nothing solid is within kSpotClearance of it or anywhere above it, and the line to the
// piece's look point (the middle of its footprint, kSpotLookHeight over its lowest riding surface) is
// free; of those, kSpotsPerPiece per piece (kSpotsAlone for a park of one piece), each as far round
// the piece from the others as can be, and none within kSpotSpacing of another. Only the ridden
// geometry is looked at; what is drawn round the park (fence, wall, trees) is not solid and lower
// than the eye or further out than the spots.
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
    bool cameraSpots = true;        // place the tripod spots (only the ridden build needs them)

    // About half of each: for a park seen from tens of metres away.
    static ParkDetail Coarse() { return {12.0f, 32, 6, 4, 8, false}; }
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

    static constexpr float kSpotEyeHeight = 1.6f;          // m over the ground or deck
    static constexpr float kSpotMargins[2] = {2.5f, 6.0f}; // m out from a piece's footprint
    static constexpr float kSpotClearance = 0.5f;          // m of free room round the lens
    static constexpr float kSpotLookHeight = 1.0f;         // m, the rider's body over the riding surface
    static constexpr int kSpotsPerPiece = 2;
    static constexpr int kSpotsAlone = 3;
    static constexpr float kSpotSpacing = 4.0f; // m

    // The up of a coping whose ramp lies towards the level direction `inward` (unit, y 0).
    static glm::vec3 CopingUp(glm::vec3 inward);

    // Checks the description (ParkDescription::Validate) and makes its geometry. Every detail gives
    // the same surfaces and edges, in the same order, with the same names.
    static Result<ParkGeometry> Build(const ParkDescription& description, const ParkDetail& detail = {});

    // The tripod spots round the pieces of `geometry`, built from `description` (rule above), in piece
    // order; the same geometry always gives the same spots.
    static std::vector<ParkCameraSpot> PlaceCameraSpots(const ParkDescription& description,
                                                        const ParkGeometry& geometry);
};

} // namespace kt
