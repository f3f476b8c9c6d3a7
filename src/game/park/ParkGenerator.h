// Turns a park description into geometry: the meshes of every piece, its grind edges and the rider's
// start, all in the park's space.
//
// Pure and deterministic: no engine, no objects, the same description gives the same bytes. Each piece
// is made in its own frame (see ParkDescription.h) and then turned by its yaw and moved to its position.
// Curves get a segment for every 6 degrees of arc or less; pipes have 12 facets round. Per piece the
// surfaces come as Skate (ground, ramps, decks), Unskatable (sides and backs), one Metal surface per
// grind edge (its pipe), and Crash (posts, cones, bins), leaving out those that are empty.
//
// Copings are steel pipes of kCopingRadius along the lip, standing kCopingRise above the deck, their
// grind edge along the top of the pipe; rails and ledge edges follow the same rule with their radius.
#pragma once

#include "engine/core/Result.h"
#include "game/park/ParkDescription.h"
#include "game/park/ParkGeometry.h"

namespace kt {

class ParkGenerator {
public:
    static constexpr float kCopingRadius = 0.03f;  // m, the pipe along a lip or a ledge's edge
    static constexpr float kCopingRise = 0.02f;    // m, the top of that pipe above the deck
    static constexpr float kStartBehindLip = 0.3f; // m, from a lip to the board's centre at the start
    static constexpr float kRunUp = 5.0f;          // m, before a rail or ledge to the start
    static constexpr int kBowlSegments = 64;       // round a bowl: 5.625 degrees each, 8 to a quadrant
    static constexpr int kPipeSides = 12;          // facets round copings and rails
    static constexpr float kPostRadius = 0.02f;    // m
    static constexpr float kMaxPostSpacing = 2.5f; // m between a rail's posts

    // Checks the description (ParkDescription::Validate) and makes its geometry.
    static Result<ParkGeometry> Build(const ParkDescription& description);
};

} // namespace kt
