// The tripod spots round a generated park (ParkGenerator::PlaceCameraSpots): candidates round each
// ridden piece, checked against the park's own triangles with a few exact queries (rays and a
// nearest-distance test, each skipping the surfaces whose bounds are out of reach).
#include "game/park/ParkGenerator.h"

#include "engine/math/Math.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <variant>

namespace kt {

namespace {

// Starts inside out, with min above max, so the first point added sets both corners. Until then
// its extents mean nothing, so callers must know that a point went in before reading them.
struct Bounds {
    glm::vec3 min{std::numeric_limits<float>::max()};
    glm::vec3 max{std::numeric_limits<float>::lowest()};
    void Add(glm::vec3 p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
};

// Points into the geometry's own surface list, so that list must stay alive and unresized while
// the solids are in use.
struct Solid {
    const ParkSurface* surface;
    Bounds bounds;
};

// The park's solids: every surface, the ground round the park included.
std::vector<Solid> Solids(const ParkGeometry& geometry) {
    std::vector<Solid> solids;
    for (const ParkSurface& s : geometry.surfaces) {
        if (s.indices.empty()) continue;
        Solid solid{&s, {}};
        for (const glm::vec3& p : s.positions)
            solid.bounds.Add(p);
        solids.push_back(solid);
    }
    return solids;
}

// Slab test: near..far is the stretch of the ray inside all the axes' slabs so far. It starts as
// 0..length, so boxes behind the start or beyond the reach drop out. From y = 10 straight down, a
// box from y = 0 to 2 gives t0 = 10 and t1 = 8, swapped to the stretch 8..10.
bool RayMeetsBox(glm::vec3 from, glm::vec3 direction, float length, const Bounds& box) {
    float near = 0.0f, far = length;
    for (int axis = 0; axis < 3; ++axis) {
        const float d = direction[axis];
        // Parallel to this pair of faces the division would blow up; the ray is between them for
        // its whole length or not at all. Vertical casts take this branch for x and z.
        if (std::abs(d) < 1e-8f) {
            if (from[axis] < box.min[axis] || from[axis] > box.max[axis]) return false;
            continue;
        }
        float t0 = (box.min[axis] - from[axis]) / d;
        float t1 = (box.max[axis] - from[axis]) / d;
        if (t0 > t1) std::swap(t0, t1);
        near = std::max(near, t0);
        far = std::min(far, t1);
        if (near > far) return false;
    }
    return true;
}

// Both faces count (Moeller-Trumbore); the distance along the unit `direction`, or none.
std::optional<float> RayMeetsTriangle(glm::vec3 from, glm::vec3 direction, glm::vec3 a, glm::vec3 b,
                                      glm::vec3 c) {
    const glm::vec3 ab = b - a, ac = c - a;
    const glm::vec3 p = glm::cross(direction, ac);
    const float det = glm::dot(ab, p);
    // The ray runs along the triangle's plane, or the triangle has no area: there is no single
    // crossing to divide out.
    if (std::abs(det) < 1e-10f) return std::nullopt;
    const float inv = 1.0f / det;
    const glm::vec3 s = from - a;
    const float u = glm::dot(s, p) * inv;
    // u and v are the weights of b and c at the crossing; it is inside only if both are at least 0
    // and their sum at most 1.
    if (u < 0.0f || u > 1.0f) return std::nullopt;
    const glm::vec3 q = glm::cross(s, ab);
    const float v = glm::dot(direction, q) * inv;
    if (v < 0.0f || u + v > 1.0f) return std::nullopt;
    const float t = glm::dot(ac, q) * inv;
    if (t < 0.0f) return std::nullopt;
    return t;
}

struct Hit {
    float distance;
    ParkMaterial material;
};

// Tests every triangle of each surface whose box the ray meets and keeps the closest hit.
// `direction` must be unit length for the distances to be metres. At equal distances the earlier
// surface wins, and with it its material.
std::optional<Hit> Cast(const std::vector<Solid>& solids, glm::vec3 from, glm::vec3 direction, float length) {
    std::optional<Hit> nearest;
    for (const Solid& solid : solids) {
        if (!RayMeetsBox(from, direction, length, solid.bounds)) continue;
        const ParkSurface& s = *solid.surface;
        for (size_t i = 0; i + 2 < s.indices.size(); i += 3) {
            const auto t = RayMeetsTriangle(from, direction, s.positions[s.indices[i]],
                                            s.positions[s.indices[i + 1]], s.positions[s.indices[i + 2]]);
            if (t && *t <= length && (!nearest || *t < nearest->distance)) nearest = Hit{*t, s.material};
        }
    }
    return nearest;
}

// The nearest point of triangle abc to p (Ericson, Real-Time Collision Detection, 5.1.5).
glm::vec3 NearestOnTriangle(glm::vec3 p, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    const glm::vec3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    // The corners and edges are ruled out one after another, each by the signs of the dot
    // products; only a point that projects into the face gets to the end.
    if (d1 <= 0.0f && d2 <= 0.0f) return a;
    const glm::vec3 bp = p - b;
    const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    // The fraction along ab. With ab 2 long and p level with a point 0.5 from a, d1 = 1 and d3 =
    // -3, which gives 1 / 4.
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return a + ab * (d1 / (d1 - d3));
    const glm::vec3 cp = p - c;
    const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // va, vb and vc are in proportion to the weights of a, b and c, so dividing by their sum makes
    // the weights add up to 1.
    const float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

bool AnythingWithin(const std::vector<Solid>& solids, glm::vec3 p, float radius) {
    for (const Solid& solid : solids) {
        // A point outside the box grown by `radius` on any axis is farther than that from
        // everything in it.
        if (glm::any(glm::lessThan(p, solid.bounds.min - radius)) ||
            glm::any(glm::greaterThan(p, solid.bounds.max + radius)))
            continue;
        const ParkSurface& s = *solid.surface;
        for (size_t i = 0; i + 2 < s.indices.size(); i += 3) {
            const glm::vec3 q = NearestOnTriangle(p, s.positions[s.indices[i]], s.positions[s.indices[i + 1]],
                                                  s.positions[s.indices[i + 2]]);
            if (glm::dot(q - p, q - p) < radius * radius) return true;
        }
    }
    return false;
}

// A piece the spots watch: its footprint in its own frame and the point of its riding area they look at.
struct Watched {
    // A point in the piece's frame goes to park space as origin + turn * point. In the two vec2
    // fields below, y holds the z value.
    glm::vec3 origin{0.0f};
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec2 center{0.0f}; // in the piece's frame (x, z)
    glm::vec2 half{0.0f};   // half the footprint (x, z)
    glm::vec3 lookAt{0.0f}; // park space
};

// Lists the shapes left out, so a new kind of piece is watched unless it is added here.
bool IsWatched(const PieceShape& shape) {
    return !std::holds_alternative<FlatPiece>(shape) && !std::holds_alternative<ConePiece>(shape) &&
           !std::holds_alternative<BinPiece>(shape);
}

std::vector<Watched> WatchedPieces(const ParkDescription& description, const ParkGeometry& geometry,
                                   const std::vector<Solid>& solids, float top) {
    std::vector<Watched> watched;
    for (size_t i = 0; i < description.pieces.size(); ++i) {
        const ParkPiece& piece = description.pieces[i];
        if (!IsWatched(piece.shape)) continue;
        Watched w;
        w.origin = piece.position;
        w.turn = AngleAxis(piece.yaw, kUp);
        // Undoing the yaw measures the footprint along the piece's own sides. Measured along the
        // park's axes, a 2 x 2 m piece turned by 45 degrees would seem 2.83 m wide.
        const glm::quat back = glm::inverse(w.turn);
        Bounds local;
        bool any = false;
        for (const ParkSurface& s : geometry.surfaces) {
            if (s.piece != static_cast<int>(i)) continue;
            for (const glm::vec3& p : s.positions) {
                local.Add(back * (p - piece.position));
                any = true;
            }
        }
        // Without a point `local` is still inside out and would give a senseless centre and size.
        if (!any) continue;
        w.center = {(local.min.x + local.max.x) * 0.5f, (local.min.z + local.max.z) * 0.5f};
        w.half = {(local.max.x - local.min.x) * 0.5f, (local.max.z - local.min.z) * 0.5f};
        // Over whatever is ridden in the middle of the footprint: a ramp's transition, a bowl's floor,
        // the ground in a gap or beside a rail.
        const glm::vec3 middle = piece.position + w.turn * glm::vec3(w.center.x, 0.0f, w.center.y);
        const std::optional<Hit> below =
            Cast(solids, {middle.x, top, middle.z}, -kUp, top - geometry.netHeight);
        // The cast starts at `top`, so the height hit is top minus the distance: 12 - 11.5 = 0.5.
        // Where nothing lies below, the piece's own height stands in.
        const float floor = below ? top - below->distance : piece.position.y;
        w.lookAt = {middle.x, floor + ParkGenerator::kSpotLookHeight, middle.z};
        watched.push_back(w);
    }
    if (watched.empty()) {
        // Nothing but flat ground: the spots watch the start.
        Watched w;
        // The half size stays zero, so the candidates stand round the start at the bare margins.
        w.origin = geometry.startPosition;
        w.turn = AngleAxis(geometry.startYaw, kUp);
        w.lookAt = geometry.startPosition + kUp * ParkGenerator::kSpotLookHeight;
        watched.push_back(w);
    }
    return watched;
}

// Candidates in the piece's frame, in the order they are preferred: per margin, the middles of the
// sides across the piece (x), of its ends (z), then the corners.
std::vector<glm::vec2> Candidates(const Watched& w) {
    std::vector<glm::vec2> out;
    for (const float margin : ParkGenerator::kSpotMargins) {
        const float x = w.half.x + margin, z = w.half.y + margin;
        // 0.7 of the margin on both axes puts a corner spot about a whole margin from the
        // footprint's corner: for 2 m, 1.4 and 1.4 make 1.98 m.
        const float cx = w.half.x + margin * 0.7f, cz = w.half.y + margin * 0.7f;
        for (const glm::vec2 p :
             {glm::vec2(x, 0), glm::vec2(-x, 0), glm::vec2(0, z), glm::vec2(0, -z), glm::vec2(cx, cz),
              glm::vec2(-cx, cz), glm::vec2(cx, -cz), glm::vec2(-cx, -cz)})
            out.push_back(w.center + p);
    }
    return out;
}

// Degrees from +z towards +x, so a point straight along +x is at 90; height plays no part.
float Heading(glm::vec3 from, glm::vec3 to) { return std::atan2(to.x - from.x, to.z - from.z) * kRad2Deg; }

// The shorter way round, 0 to 180: headings 170 and -170 differ by 340, which becomes 20.
float AngleBetween(float a, float b) {
    const float d = std::fmod(std::abs(a - b), 360.0f);
    return d > 180.0f ? 360.0f - d : d;
}

} // namespace

// For each watched piece, first filters the candidates down to the open ones, then picks from
// those greedily. Pieces are served in description order, and spots taken for earlier ones limit
// the later ones.
std::vector<ParkCameraSpot> ParkGenerator::PlaceCameraSpots(const ParkDescription& description,
                                                            const ParkGeometry& geometry) {
    const std::vector<Solid> solids = Solids(geometry);
    // Must end up above everything solid, since the downward casts start here and report the first
    // surface they meet.
    float top = std::max(geometry.riddenMax.y, geometry.startPosition.y);
    for (const Solid& s : solids)
        top = std::max(top, s.bounds.max.y);
    top += 10.0f;

    const std::vector<Watched> watched = WatchedPieces(description, geometry, solids, top);
    const int wanted = watched.size() == 1 ? kSpotsAlone : kSpotsPerPiece;
    std::vector<ParkCameraSpot> spots;
    for (const Watched& w : watched) {
        std::vector<ParkCameraSpot> open;
        for (const glm::vec2 local : Candidates(w)) {
            const glm::vec3 above = w.origin + w.turn * glm::vec3(local.x, 0.0f, local.y);
            const glm::vec3 from{above.x, top, above.z};
            // Standing on the ground or a deck, not on a rail, a post or a ramp's side.
            const std::optional<Hit> ground = Cast(solids, from, -kUp, top - geometry.netHeight);
            if (!ground || ground->material != ParkMaterial::Skate) continue;
            const glm::vec3 lens{above.x, top - ground->distance + kSpotEyeHeight, above.z};
            if (AnythingWithin(solids, lens, kSpotClearance)) continue;
            // Reaches past `top`, so any roof, deck or rail straight above the lens rules the spot
            // out.
            if (Cast(solids, lens, kUp, top - lens.y + 50.0f)) continue;
            const glm::vec3 toLook = w.lookAt - lens;
            const float distance = glm::length(toLook);
            // Too close to frame the piece, and it keeps the division below away from zero.
            if (distance < 1.0f) continue;
            if (const auto hit = Cast(solids, lens, toLook / distance, distance); hit) continue;
            open.push_back({lens, w.lookAt});
        }
        // Compares with the spots of all pieces so far, this one's included, so a spot already
        // taken, at distance 0, is not taken again.
        const auto apart = [&](const ParkCameraSpot& spot) {
            return std::none_of(spots.begin(), spots.end(), [&](const ParkCameraSpot& s) {
                return glm::length(s.position - spot.position) < kSpotSpacing;
            });
        };
        // The first open one, then each time the one furthest round the piece from those taken.
        std::vector<float> headings;
        // With one spot taken at heading 90, a candidate at -90 is 180 away and beats one at 0,
        // which is only 90 away.
        for (int n = 0; n < wanted; ++n) {
            const ParkCameraSpot* best = nullptr;
            float bestSeparation = -1.0f;
            for (const ParkCameraSpot& spot : open) {
                if (!apart(spot)) continue;
                const float heading = Heading(w.lookAt, spot.position);
                float separation = 360.0f;
                for (const float h : headings)
                    separation = std::min(separation, AngleBetween(h, heading));
                // The small tolerance lets the earlier, preferred candidate win when two
                // separations differ only by rounding.
                if (separation > bestSeparation + 1e-3f) {
                    best = &spot;
                    bestSeparation = separation;
                }
                // With nothing taken yet every separation is 360, so the first candidate far
                // enough from the other spots is the choice.
                if (headings.empty()) break;
            }
            // Later rounds could find nothing either, as the taken spots only grow; the piece ends
            // up with fewer spots than wanted, perhaps none.
            if (!best) break;
            headings.push_back(Heading(w.lookAt, best->position));
            spots.push_back(*best);
        }
    }
    return spots;
}

} // namespace kt
