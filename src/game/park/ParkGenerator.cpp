#include "game/park/ParkGenerator.h"

#include "engine/math/Math.h"
#include "game/park/ParkChecks.h"
#include "game/park/ParkMesh.h"
#include "game/park/ParkPieces.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>

namespace kt {

namespace park_pieces {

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
    for (const glm::vec3& p : top)
        centre.push_back(p - glm::vec3(0.0f, radius, 0.0f));
    park_mesh::MeshBuilder pipe(e.pipe);
    park_mesh::SweepPipe(pipe, centre, radius, parts.detail.pipeSides, closed);
    e.edge.points = std::move(top);
    e.edge.ups = std::move(ups);
    parts.edges.push_back(std::move(e));
}

} // namespace park_pieces

namespace {

using park_pieces::PieceParts;

// Moves a piece's surface from its own frame into the park's.
void Place(ParkSurface& s, const glm::quat& turn, glm::vec3 offset) {
    for (glm::vec3& p : s.positions)
        p = offset + turn * p;
    for (glm::vec3& n : s.normals)
        n = turn * n;
}

// The piece's name, or its type and number: "west", "quarterPipe2".
std::string Label(const ParkPiece& piece, size_t index) {
    return piece.name.empty() ? PieceTypeName(piece.shape) + std::to_string(index) : piece.name;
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
    float lowest = std::min(0.0f, geometry.startPosition.y);
    for (const ParkSurface& s : geometry.surfaces)
        for (const glm::vec3& p : s.positions)
            lowest = std::min(lowest, p.y);
    geometry.netHeight = lowest - kNetBelow;
    return geometry;
}

} // namespace kt
