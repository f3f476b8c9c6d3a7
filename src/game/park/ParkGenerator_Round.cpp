// The round and boxy pieces: the bowl and the kidney, rails, ledges, cones and bins.
#include "engine/math/Math.h"
#include "game/park/ParkGenerator.h"
#include "game/park/ParkMesh.h"
#include "game/park/ParkPieces.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kt::park_pieces {

namespace {

using park_mesh::MeshBuilder;
using SplineType = GrindSpline::SplineType;

// Unit directions round the up axis, from +x towards +z.
std::vector<glm::vec3> Directions(int count) {
    std::vector<glm::vec3> out;
    for (int k = 0; k < count; ++k) {
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(k) / static_cast<float>(count);
        out.push_back({std::cos(a), 0.0f, std::sin(a)});
    }
    return out;
}

// Where the ray from the centre along `dir` leaves the square of half side `half`; corners exact.
glm::vec3 OnSquare(glm::vec3 dir, float half) {
    const float ax = std::abs(dir.x), az = std::abs(dir.z);
    const float t = half / std::max(ax, az);
    glm::vec3 p(t * dir.x, 0.0f, t * dir.z);
    if (ax >= az - 1e-6f) p.x = std::copysign(half, dir.x);
    if (az >= ax - 1e-6f) p.z = std::copysign(half, dir.z);
    return p;
}

// The triangles of `from`, moved by `shift`, cut to where side * x >= 0, into `into`; cut points
// interpolate positions and normals along the triangles' edges.
void AddClipped(const ParkSurface& from, glm::vec3 shift, float side, MeshBuilder& into) {
    struct Corner {
        glm::vec3 p, n;
    };
    std::vector<Corner> in, out;
    for (size_t t = 0; t + 2 < from.indices.size(); t += 3) {
        in.clear();
        out.clear();
        for (size_t k = 0; k < 3; ++k)
            in.push_back({from.positions[from.indices[t + k]] + shift, from.normals[from.indices[t + k]]});
        for (size_t k = 0; k < 3; ++k) {
            const Corner& a = in[k];
            const Corner& b = in[(k + 1) % 3];
            const float fa = side * a.p.x, fb = side * b.p.x;
            if (fa >= 0.0f) out.push_back(a);
            if ((fa >= 0.0f) != (fb >= 0.0f)) {
                const float u = fa / (fa - fb);
                Corner c{a.p + (b.p - a.p) * u, glm::normalize(a.n + (b.n - a.n) * u)};
                c.p.x = 0.0f;
                out.push_back(c);
            }
        }
        if (out.size() < 3) continue;
        const uint32_t first = into.Vertex(out[0].p, out[0].n);
        for (size_t k = 1; k < out.size(); ++k)
            into.Vertex(out[k].p, out[k].n);
        for (uint32_t k = 1; k + 1 < out.size(); ++k)
            into.Triangle(first, first + k, first + k + 1);
    }
}

// A coping's up where two copings meet: the usual lean, towards the middle of the two ramps' ways.
glm::vec3 LeanBetween(glm::vec3 a, glm::vec3 b) {
    const glm::vec3 level(a.x + b.x, 0.0f, a.z + b.z);
    return ParkGenerator::CopingUp(glm::normalize(level));
}

} // namespace

void Make(const KidneyPiece& piece, PieceParts& parts) {
    const BowlPiece lobe{piece.floorRadius, piece.radius, piece.height, piece.deck};
    MeshBuilder skate(parts.skate), walls(parts.walls);
    std::vector<glm::vec3> top, ups;
    // The left lobe (side -1) keeps x <= 0, the right one x >= 0. Each lobe's coping, a ring in the same
    // sense round its axis, gives the arc on its side, from where it comes over the plane x = 0 to where
    // it leaves it; the left arc ends where the right one begins, and the right one where the left began.
    for (const float side : {-1.0f, 1.0f}) {
        PieceParts one;
        one.detail = parts.detail;
        Make(lobe, one);
        const glm::vec3 shift(side * 0.5f * piece.spacing, 0.0f, 0.0f);
        AddClipped(one.skate, shift, side, skate);
        AddClipped(one.walls, shift, side, walls);
        const ParkGrindEdge& ring = one.edges.front().edge;
        const size_t n = ring.points.size();
        const auto f = [&](size_t k) { return side * (ring.points[k % n].x + shift.x); };
        size_t enter = 0;
        while (enter < n && !(f(enter + n - 1) < 0.0f && f(enter) >= 0.0f))
            ++enter;
        const auto crossing = [&](size_t a, size_t b, bool keepFirst) {
            const float u = f(a) / (f(a) - f(b));
            glm::vec3 p = ring.points[a % n] + (ring.points[b % n] - ring.points[a % n]) * u + shift;
            p.x = 0.0f;
            const glm::vec3 up = glm::normalize(ring.ups[a % n] + (ring.ups[b % n] - ring.ups[a % n]) * u);
            if (keepFirst) {
                top.push_back(p);
                ups.push_back(up);
            } else {
                // The other lobe's arc already ends here: one point, leaning between the two.
                ups.back() = LeanBetween(ups.back(), up);
            }
        };
        crossing(enter + n - 1, enter, side < 0.0f);
        size_t k = enter;
        for (; f(k) >= 0.0f && k < enter + n; ++k) {
            top.push_back(ring.points[k % n] + shift);
            ups.push_back(ring.ups[k % n]);
        }
        crossing(k - 1, k, true);
    }
    // The right arc's last point is the left arc's first.
    ups.front() = LeanBetween(ups.front(), ups.back());
    top.pop_back();
    ups.pop_back();
    AddEdge(parts, "Coping", SplineType::Coping, std::move(top), ParkGenerator::kCopingRadius, true,
            std::move(ups));
    const float lipRadius =
        piece.floorRadius + std::sqrt(piece.radius * piece.radius -
                                      (piece.radius - piece.height) * (piece.radius - piece.height));
    parts.starts.push_back(
        {{-0.5f * piece.spacing, piece.height, -lipRadius - ParkGenerator::kStartBehindLip}, 0.0f});
}

void Make(const BowlPiece& piece, PieceParts& parts) {
    const int n = parts.detail.bowlSegments;
    const std::vector<glm::vec3> dirs = Directions(n);
    const float lipAngle = std::acos(std::clamp((piece.radius - piece.height) / piece.radius, 0.0f, 1.0f));
    const float lipRadius = piece.floorRadius + piece.radius * std::sin(lipAngle);
    const float half = lipRadius + piece.deck;
    const uint32_t un = static_cast<uint32_t>(n);
    MeshBuilder skate(parts.skate);

    // The floor: a fan from the centre.
    const uint32_t hub = skate.Vertex({0.0f, 0.0f, 0.0f}, kUp);
    for (const glm::vec3& d : dirs)
        skate.Vertex(piece.floorRadius * d, kUp);
    for (uint32_t k = 0; k < un; ++k)
        skate.Triangle(hub, hub + 1 + k, hub + 1 + (k + 1) % un);

    // The transition: rings from the floor's edge up to the lip, their normals towards the axis and up.
    const int steps = park_mesh::ArcSteps(lipAngle * kRad2Deg, parts.detail.maxArcStepDegrees);
    uint32_t previous = 0;
    for (int j = 0; j <= steps; ++j) {
        const float a = j == steps ? lipAngle : lipAngle * static_cast<float>(j) / static_cast<float>(steps);
        const float r = piece.floorRadius + piece.radius * std::sin(a);
        const float y = j == steps ? piece.height : piece.radius * (1.0f - std::cos(a));
        const uint32_t ring =
            skate.Vertex(r * dirs[0] + glm::vec3(0, y, 0), -std::sin(a) * dirs[0] + std::cos(a) * kUp);
        for (int k = 1; k < n; ++k)
            skate.Vertex(r * dirs[static_cast<size_t>(k)] + glm::vec3(0, y, 0),
                         -std::sin(a) * dirs[static_cast<size_t>(k)] + std::cos(a) * kUp);
        if (j > 0)
            for (uint32_t k = 0; k < un; ++k)
                skate.Quad(previous + k, previous + (k + 1) % un, ring + (k + 1) % un, ring + k);
        previous = ring;
    }

    // The deck: from the lip out to the square's edge along the same rays (8 of them hit the corners).
    const glm::vec3 deckUp(0.0f, piece.height, 0.0f);
    const uint32_t inner = skate.Vertex(lipRadius * dirs[0] + deckUp, kUp);
    for (int k = 1; k < n; ++k)
        skate.Vertex(lipRadius * dirs[static_cast<size_t>(k)] + deckUp, kUp);
    const uint32_t outer = skate.Vertex(OnSquare(dirs[0], half) + deckUp, kUp);
    for (int k = 1; k < n; ++k)
        skate.Vertex(OnSquare(dirs[static_cast<size_t>(k)], half) + deckUp, kUp);
    for (uint32_t k = 0; k < un; ++k)
        skate.Quad(inner + k, inner + (k + 1) % un, outer + (k + 1) % un, outer + k);

    // The outside of the square, down to the bowl's floor level.
    MeshBuilder walls(parts.walls);
    const float h = piece.height;
    walls.FlatQuad({half, 0, -half}, {half, 0, half}, {half, h, half}, {half, h, -half}, kRight);
    walls.FlatQuad({-half, 0, -half}, {-half, 0, half}, {-half, h, half}, {-half, h, -half}, -kRight);
    walls.FlatQuad({-half, 0, half}, {half, 0, half}, {half, h, half}, {-half, h, half}, kForward);
    walls.FlatQuad({-half, 0, -half}, {half, 0, -half}, {half, h, -half}, {-half, h, -half}, -kForward);

    std::vector<glm::vec3> top, ups;
    for (const glm::vec3& d : dirs) {
        top.push_back(lipRadius * d + glm::vec3(0.0f, h + ParkGenerator::kCopingRise, 0.0f));
        ups.push_back(ParkGenerator::CopingUp(-d)); // leaning towards the bowl's axis
    }
    AddEdge(parts, "Coping", SplineType::Coping, std::move(top), ParkGenerator::kCopingRadius, true,
            std::move(ups));
    parts.starts.push_back({{0.0f, h, -lipRadius - ParkGenerator::kStartBehindLip}, 0.0f});
}

void Make(const RailPiece& piece, PieceParts& parts) {
    const float bend = piece.bend * kDeg2Rad;
    const float centreHeight = piece.height - piece.radius;
    // The centre line's point at `s` metres along: straight, or on an arc turning towards +x.
    const auto at = [&](float s) -> glm::vec3 {
        if (std::abs(bend) < 1e-6f) return {0.0f, centreHeight, s};
        const float turn = bend * s / piece.length, bendRadius = piece.length / bend;
        return {bendRadius * (1.0f - std::cos(turn)), centreHeight, bendRadius * std::sin(turn)};
    };
    const int steps =
        std::abs(piece.bend) < 1e-6f ? 1 : park_mesh::ArcSteps(piece.bend, parts.detail.maxArcStepDegrees);
    std::vector<glm::vec3> top;
    for (int i = 0; i <= steps; ++i)
        top.push_back(at(piece.length * static_cast<float>(i) / static_cast<float>(steps)) +
                      glm::vec3(0.0f, piece.radius, 0.0f));
    AddEdge(parts, "Rail", SplineType::Rail, std::move(top), piece.radius, false);

    // Posts from the ground into the rail, evenly spaced and a board's length in from its ends, so that
    // a low rail can be rolled onto from its end without the board striking the first post.
    const float inset = std::min(0.8f, 0.25f * piece.length);
    const float span = piece.length - 2.0f * inset;
    const int posts = std::max(2, 1 + static_cast<int>(std::ceil(span / ParkGenerator::kMaxPostSpacing)));
    MeshBuilder crash(parts.crash);
    for (int k = 0; k < posts; ++k) {
        const glm::vec3 p = at(inset + span * static_cast<float>(k) / static_cast<float>(posts - 1));
        park_mesh::SweepPipe(crash, {{p.x, 0.0f, p.z}, p}, ParkGenerator::kPostRadius, parts.detail.postSides,
                             false);
    }
    parts.starts.push_back({{0.0f, 0.0f, -ParkGenerator::kRunUp}, 0.0f});
}

void Make(const LedgePiece& piece, PieceParts& parts) {
    const float x = 0.5f * piece.width, h = piece.height, l = piece.length;
    MeshBuilder skate(parts.skate), walls(parts.walls);
    skate.FlatQuad({-x, h, 0}, {x, h, 0}, {x, h, l}, {-x, h, l}, kUp);
    walls.FlatQuad({-x, 0, 0}, {-x, 0, l}, {-x, h, l}, {-x, h, 0}, -kRight);
    walls.FlatQuad({x, 0, 0}, {x, 0, l}, {x, h, l}, {x, h, 0}, kRight);
    walls.FlatQuad({-x, 0, 0}, {x, 0, 0}, {x, h, 0}, {-x, h, 0}, -kForward);
    walls.FlatQuad({-x, 0, l}, {x, 0, l}, {x, h, l}, {-x, h, l}, kForward);
    const float top = h + ParkGenerator::kCopingRise;
    using Edges = LedgePiece::Edges;
    if (piece.edges != Edges::Right)
        AddStraightEdge(parts, "Edge Left", SplineType::Rail, {-x, top, 0}, {-x, top, l},
                        ParkGenerator::kCopingRadius);
    if (piece.edges != Edges::Left)
        AddStraightEdge(parts, "Edge Right", SplineType::Rail, {x, top, 0}, {x, top, l},
                        ParkGenerator::kCopingRadius);
    parts.starts.push_back({{0.0f, 0.0f, -ParkGenerator::kRunUp}, 0.0f});
}

void Make(const ConePiece& piece, PieceParts& parts) {
    const std::vector<glm::vec3> dirs = Directions(parts.detail.roundSides);
    MeshBuilder crash(parts.crash);
    const auto slope = [&](glm::vec3 d) { return piece.height * d + piece.radius * kUp; };
    for (size_t k = 0; k < dirs.size(); ++k) {
        const glm::vec3 a = dirs[k], b = dirs[(k + 1) % dirs.size()];
        // The tip gets a vertex per facet, with the normal half way round, so the shading stays smooth.
        const uint32_t first = crash.Vertex(piece.radius * a, slope(a));
        crash.Vertex(piece.radius * b, slope(b));
        crash.Vertex({0.0f, piece.height, 0.0f}, slope(glm::normalize(a + b)));
        crash.Triangle(first, first + 1, first + 2);
    }
}

void Make(const BinPiece& piece, PieceParts& parts) {
    MeshBuilder crash(parts.crash);
    park_mesh::SweepPipe(crash, {{0.0f, 0.0f, 0.0f}, {0.0f, piece.height, 0.0f}}, piece.radius,
                         parts.detail.roundSides, false);
}

} // namespace kt::park_pieces
