// The shapes of a generated park: triangle meshes and grind edges, before any object is made of them.
//
// ParkGenerator fills a ParkGeometry from a description; the Park component then makes colliders and
// grind splines of it and keeps it, so that the windowed game can make render meshes from the same
// surfaces. Everything is in the space of the object that carries the Park component, in metres.
//
// Meshes are indexed. Every triangle (a, b, c) winds so that cross(b - a, c - a), taken on the
// coordinates as numbers, points the way of its vertex normals; a renderer picks its front-face rule
// from that. Vertices are shared only where the surface is smooth: creases (the lip between a
// transition and its deck, a wall's edge) have a vertex on each side.
#pragma once

#include "game/skater/GrindSpline.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace kt {

// What a surface is made of, which decides its layer and, later, its look.
enum class ParkMaterial : uint8_t {
    Skate,      // ground, ramps, decks: layer Skate
    Unskatable, // side walls, backs, the sides of boxes: layer Unskatable
    Metal,      // copings, rails, ledge edges: drawn, and the collider of their grind object
    Crash,      // rail posts, cones, bins: layer Crash
};

struct ParkSurface {
    std::string name; // the object it becomes: "west Skate"
    int piece = -1;   // the description's piece it belongs to; -1 for the ground round the park
    ParkMaterial material = ParkMaterial::Skate;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals; // unit, one per position
    std::vector<uint32_t> indices;  // three per triangle

    size_t triangleCount() const { return indices.size() / 3; }
};

// A coping, rail or ledge edge the rider can grind.
struct ParkGrindEdge {
    std::string name; // the object it becomes: "west Coping"
    int piece = -1;
    GrindSpline::SplineType type = GrindSpline::SplineType::Coping;
    // Along the top of the metal, where a grinding board rests; a closed edge joins the last to the first.
    std::vector<glm::vec3> points;
    // The edge's up at each point (unit), or empty for world up. A coping's up leans a few degrees from
    // world up towards its ramp: a coping grind stands the rider on the pipe along it, nearly upright,
    // and a flight guided by the coping turns the board's up towards its level part, into the ramp.
    std::vector<glm::vec3> ups;
    bool closed = false;
    int surface = -1; // the Metal surface of the edge (its pipe), in ParkGeometry::surfaces
};

// A place for a fixed camera (a tripod) round the park: `position` is the lens, on the ground or a
// deck at eye height, with nothing solid round it or over it and a free line to `lookAt`, a point of
// the riding area it watches.
struct ParkCameraSpot {
    glm::vec3 position{0.0f};
    glm::vec3 lookAt{0.0f};
};

struct ParkGeometry {
    // In piece order, each piece's Skate, Unskatable, Metal, Crash; then the ground round the park.
    std::vector<ParkSurface> surfaces;
    std::vector<ParkGrindEdge> edges; // in piece order
    // Where the rider's board starts: its centre on the surface, and the heading in degrees about up.
    glm::vec3 startPosition{0.0f};
    float startYaw = 0.0f;
    // The height of the last net under the park (ParkGenerator::kNetBelow under its lowest surface): a
    // rider below it has left the world and is respawned.
    float netHeight = 0.0f;
    // The ridden area: the bounds of every piece's surfaces (not of the ground round them), in the
    // park's space; all zero for a park of no pieces.
    glm::vec3 riddenMin{0.0f}, riddenMax{0.0f};
    // The tripod spots: the description's own, or those the generator placed (ParkGenerator.h); none
    // in a coarse build.
    std::vector<ParkCameraSpot> cameraSpots;

    size_t triangleCount() const {
        size_t count = 0;
        for (const ParkSurface& s : surfaces)
            count += s.triangleCount();
        return count;
    }
};

} // namespace kt
