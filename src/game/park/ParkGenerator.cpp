#include "game/park/ParkGenerator.h"

#include "engine/math/Math.h"
#include "game/park/ParkChecks.h"
#include "game/park/ParkMesh.h"
#include "game/park/ParkPieces.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace kt {

namespace park_pieces {

// Both ends get the same `up`, since `ups` runs parallel to the points.
void AddStraightEdge(PieceParts& parts, std::string role, GrindSpline::SplineType type, glm::vec3 topFrom,
                     glm::vec3 topTo, float radius, glm::vec3 up) {
    AddEdge(parts, std::move(role), type, {topFrom, topTo}, radius, false, {up, up});
}

void AddEdge(PieceParts& parts, std::string role, GrindSpline::SplineType type, std::vector<glm::vec3> top,
             float radius, bool closed, std::vector<glm::vec3> ups) {
    PieceEdge e;
    e.role = std::move(role);
    e.edge.type = type;
    e.edge.closed = closed;
    e.pipe.material = ParkMaterial::Metal;
    std::vector<glm::vec3> centre;
    // `top` is the line along the pipe's upper side, so the centre lies one radius straight down:
    // a top at 0.4 m with radius 0.025 m puts it at 0.375 m. This must happen before `top` is
    // moved away.
    for (const glm::vec3& p : top)
        centre.push_back(p - glm::vec3(0.0f, radius, 0.0f));
    park_mesh::MeshBuilder pipe(e.pipe);
    park_mesh::SweepPipe(pipe, centre, radius, parts.detail.pipeSides, closed);
    e.edge.points = std::move(top);
    e.edge.ups = std::move(ups);
    parts.edges.push_back(std::move(e));
}

void AddDeckRailing(PieceParts& parts, float halfWidth, float y, float backZ, float lipZ) {
    using G = ParkGenerator;
    if (y < G::kRailingAbove) return;
    const float toLip = lipZ > backZ ? 1.0f : -1.0f;
    const float x = halfWidth - G::kRailingInset, back = backZ + toLip * G::kRailingInset;
    const float end = lipZ - toLip * G::kRailingClearOfLip;
    park_mesh::MeshBuilder crash(parts.crash);
    // Half the facets of a rail that is ground (square posts, six-sided rails): thin, seen from metres
    // away. Coarser still at the coarse detail, so that the steel drawn from afar keeps its far level.
    const int postSides = std::max(3, parts.detail.postSides / 2);
    const int railSides = std::max(3, parts.detail.pipeSides / 2);
    // A straight run from `a` to `b` on the deck's plan (x, z): its posts (leaving out the one at `a`
    // when asked, where another run already has one) and its two rails.
    const auto run = [&](glm::vec2 a, glm::vec2 b, bool postAtA) {
        const int spans = std::max(1, static_cast<int>(std::ceil(glm::distance(a, b) / G::kMaxPostSpacing)));
        for (int k = postAtA ? 0 : 1; k <= spans; ++k) {
            const glm::vec2 p = a + (b - a) * (static_cast<float>(k) / static_cast<float>(spans));
            park_mesh::SweepPipe(crash, {{p.x, y, p.y}, {p.x, y + G::kRailingHeight, p.y}}, G::kRailingRadius,
                                 postSides, false);
        }
        for (const float h : {0.5f * G::kRailingHeight, G::kRailingHeight})
            park_mesh::SweepPipe(crash, {{a.x, y + h, a.y}, {b.x, y + h, b.y}}, G::kRailingRadius, railSides,
                                 false);
    };
    run({-x, back}, {x, back}, true);
    if ((end - back) * toLip > 0.3f) {
        run({-x, back}, {-x, end}, false);
        run({x, back}, {x, end}, false);
    }
}

} // namespace park_pieces

namespace {

using park_pieces::PieceParts;

// Moves a piece's surface from its own frame into the park's.
void Place(ParkSurface& s, const glm::quat& turn, glm::vec3 offset) {
    for (glm::vec3& p : s.positions)
        p = offset + turn * p;
    // Normals are directions, so they are turned but not shifted.
    for (glm::vec3& n : s.normals)
        n = turn * n;
}

// The piece's name, or its type and number: "west", "quarterPipe2".
std::string Label(const ParkPiece& piece, size_t index) {
    return piece.name.empty() ? PieceTypeName(piece.shape) + std::to_string(index) : piece.name;
}

// Records the ridden area and lays the ground round it: four rectangles at y = 0 from the area's
// edge out to kGroundRound, facing up.
void AddGroundRound(ParkGeometry& geometry) {
    bool any = false;
    for (const ParkSurface& s : geometry.surfaces)
        for (const glm::vec3& p : s.positions) {
            geometry.riddenMin = any ? glm::min(geometry.riddenMin, p) : p;
            geometry.riddenMax = any ? glm::max(geometry.riddenMax, p) : p;
            any = true;
        }
    if (!any) return;
    const glm::vec2 lo(geometry.riddenMin.x, geometry.riddenMin.z),
        hi(geometry.riddenMax.x, geometry.riddenMax.z);
    const float r = ParkGenerator::kGroundRound;
    ParkSurface ground;
    ground.name = "surroundings Ground";
    ground.material = ParkMaterial::Skate;
    park_mesh::MeshBuilder mesh(ground);
    const auto rect = [&](float x0, float z0, float x1, float z1) {
        mesh.FlatQuad({x0, 0.0f, z0}, {x0, 0.0f, z1}, {x1, 0.0f, z1}, {x1, 0.0f, z0}, kUp);
    };
    rect(lo.x - r, lo.y - r, hi.x + r, lo.y); // -z side, corners included
    rect(lo.x - r, hi.y, hi.x + r, hi.y + r); // +z side
    rect(lo.x - r, lo.y, lo.x, hi.y);         // -x side
    rect(hi.x, lo.y, hi.x + r, hi.y);         // +x side
    geometry.surfaces.push_back(std::move(ground));
}

} // namespace

glm::vec3 ParkGenerator::CopingUp(glm::vec3 inward) {
    const float lean = kCopingLean * kDeg2Rad;
    return std::cos(lean) * kUp + std::sin(lean) * inward;
}

Result<ParkGeometry> ParkGenerator::Build(const ParkDescription& description, const ParkDetail& detail) {
    if (Status valid = description.Validate(); !valid) return valid.error();
    ParkGeometry geometry;
    bool startFound = false; // without a piece to start on, the rider starts at the origin facing +z
    for (size_t i = 0; i < description.pieces.size(); ++i) {
        const ParkPiece& piece = description.pieces[i];
        PieceParts parts;
        parts.detail = detail;
        std::visit([&](const auto& shape) { park_pieces::Make(shape, parts); }, piece.shape);

        const glm::quat turn = AngleAxis(piece.yaw, kUp);
        const std::string label = Label(piece, i);
        const int index = static_cast<int>(i);
        const auto add = [&](ParkSurface& s, ParkMaterial material, const std::string& role) {
            if (s.indices.empty()) return -1;
            Place(s, turn, piece.position);
            s.name = label + " " + role;
            s.piece = index;
            s.material = material;
            geometry.surfaces.push_back(std::move(s));
            return static_cast<int>(geometry.surfaces.size() - 1);
        };
        add(parts.skate, ParkMaterial::Skate, "Skate");
        add(parts.walls, ParkMaterial::Unskatable, "Walls");
        for (park_pieces::PieceEdge& e : parts.edges) {
            e.edge.surface = add(e.pipe, ParkMaterial::Metal, e.role);
            e.edge.name = label + " " + e.role;
            e.edge.piece = index;
            for (glm::vec3& p : e.edge.points)
                p = piece.position + turn * p;
            for (glm::vec3& u : e.edge.ups)
                u = turn * u;
            geometry.edges.push_back(std::move(e.edge));
        }
        add(parts.crash, ParkMaterial::Crash, "Crash");

        // The start is the named piece's, or else the first piece's that has one.
        const bool startsHere = description.start ? description.start->piece == i
                                                  : !startFound && park_checks::HasStart(piece.shape);
        if (startsHere && !parts.starts.empty()) {
            const bool front = description.start && description.start->side == ParkStart::Side::Front;
            const park_pieces::StartPose& pose = parts.starts[front && parts.starts.size() > 1 ? 1 : 0];
            geometry.startPosition = piece.position + turn * pose.position;
            geometry.startYaw = piece.yaw + pose.yaw;
            startFound = true;
        }
    }
    if (description.start && !description.start->piece) {
        geometry.startPosition = description.start->position;
        geometry.startYaw = description.start->yaw;
    }
    AddGroundRound(geometry);
    float lowest = std::min(0.0f, geometry.startPosition.y);
    for (const ParkSurface& s : geometry.surfaces)
        for (const glm::vec3& p : s.positions)
            lowest = std::min(lowest, p.y);
    geometry.netHeight = lowest - kNetBelow;
    if (detail.cameraSpots)
        geometry.cameraSpots = description.cameraSpots.empty() ? PlaceCameraSpots(description, geometry)
                                                               : description.cameraSpots;
    return geometry;
}

} // namespace kt
