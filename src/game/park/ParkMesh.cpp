/*
 * Builds triangle surfaces in two ways: by extruding a side profile across a width, and by
 * sweeping a round section along a line. ProfileBuilder moves a pen through z and y, adding a
 * strip of points per line or arc, and ExtrudeProfile turns the strips into a riding surface and
 * its walls. Both ways end in MeshBuilder::Triangle, which settles the winding, so callers need
 * only supply correct normals.
 */
#include "game/park/ParkMesh.h"

#include "engine/math/Math.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace kt::park_mesh {

// An arc of 45 degrees at 6 a step gives 7.5, so 8 segments. The small subtraction keeps a
// quotient that rounding left just above a whole number from gaining a segment, and the minimum of
// 1 keeps callers from dividing by zero.
int ArcSteps(float degrees, float maxStepDegrees) {
    return std::max(1, static_cast<int>(std::ceil(std::abs(degrees) / maxStepDegrees - 1e-4f)));
}

// Indices follow the order of calls, which lets callers keep the first one and count on from it.
// The normal may have any length but zero.
uint32_t MeshBuilder::Vertex(glm::vec3 position, glm::vec3 normal) {
    s_.positions.push_back(position);
    s_.normals.push_back(glm::normalize(normal));
    return static_cast<uint32_t>(s_.positions.size() - 1);
}

void MeshBuilder::Triangle(uint32_t a, uint32_t b, uint32_t c) {
    const glm::vec3 face = glm::cross(s_.positions[b] - s_.positions[a], s_.positions[c] - s_.positions[a]);
    // Twice the area; below a square millimetre's worth the triangle is a sliver of a degenerate quad.
    if (glm::dot(face, face) < 1e-12f) return;
    const glm::vec3 normal = s_.normals[a] + s_.normals[b] + s_.normals[c];
    // Corners may come in either order round the triangle; the summed vertex normals decide which
    // way it faces.
    if (glm::dot(face, normal) < 0.0f) std::swap(b, c);
    s_.indices.insert(s_.indices.end(), {a, b, c});
}

// Corners must go round the rim, as the split runs from a to c. If one side has shrunk to a point,
// Triangle drops that half and keeps the other.
void MeshBuilder::Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
}

void MeshBuilder::FlatQuad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 normal) {
    const uint32_t first = Vertex(a, normal);
    Vertex(b, normal);
    Vertex(c, normal);
    Vertex(d, normal);
    Quad(first, first + 1, first + 2, first + 3);
}

namespace {
// In (z, y) order: level ground gives (0, 1), and a vertical rise gives (-1, 0), back towards the
// rider coming up it.
glm::vec2 NormalAt(float inclinationRadians) {
    return {-std::sin(inclinationRadians), std::cos(inclinationRadians)};
}
// Rounding leaves the foot of a curve a hair off the ground; put it there, so that walls do not get
// slivers of triangles along it.
float OnGround(float y) { return std::abs(y) < kGroundEpsilon ? 0.0f : y; }
} // namespace

void ProfileBuilder::LineTo(float z, float y) {
    y = OnGround(y);
    const glm::vec2 d(z - z_, y - y_);
    // Too short a move has no reliable direction for a normal, so it adds no strip, but the pen
    // still moves.
    if (glm::length(d) > 1e-5f) {
        const glm::vec2 normal = NormalAt(std::atan2(d.y, d.x));
        profile.strips.push_back({{z_, y_, normal}, {z, y, normal}});
    }
    z_ = z;
    y_ = y;
}

// Angles are inclinations along +z, negative when descending. From (0, 0) with radius 2, going
// from 0 to 60 degrees puts the centre at (0, 2) and the end at about (1.73, 1).
void ProfileBuilder::Arc(float radius, float fromDegrees, float toDegrees) {
    const float from = fromDegrees * kDeg2Rad, to = toDegrees * kDeg2Rad;
    // The centre lies a radius along the normal of the starting inclination.
    const glm::vec2 centre = glm::vec2(z_, y_) + radius * NormalAt(from);
    const int steps = ArcSteps(toDegrees - fromDegrees, step_);
    std::vector<ProfilePoint> strip;
    for (int i = 0; i <= steps; ++i) {
        const float angle =
            i == steps ? to : from + (to - from) * static_cast<float>(i) / static_cast<float>(steps);
        const glm::vec2 normal = NormalAt(angle);
        // The first point is the pen's own position, not a recomputed one, so no rounding gap
        // opens after the strip before.
        const glm::vec2 p = i == 0 ? glm::vec2(z_, y_) : centre - radius * normal;
        strip.push_back({p.x, OnGround(p.y), normal});
    }
    z_ = strip.back().z;
    y_ = strip.back().y;
    profile.strips.push_back(std::move(strip));
}

void ExtrudeProfile(const Profile& profile, float width, MeshBuilder& skate, MeshBuilder& walls) {
    const float half = 0.5f * width;
    std::vector<ProfilePoint> outline;
    for (const auto& strip : profile.strips) {
        uint32_t previous = 0;
        for (size_t i = 0; i < strip.size(); ++i) {
            const ProfilePoint& p = strip[i];
            // A profile normal holds z in its x and height in its y, hence the swap.
            const glm::vec3 n(0.0f, p.normal.y, p.normal.x);
            const uint32_t left = skate.Vertex({-half, p.y, p.z}, n);
            skate.Vertex({half, p.y, p.z}, n);
            if (i > 0) skate.Quad(previous, previous + 1, left + 1, left);
            previous = left;
            // A later strip starts where the last one ended. The skate surface keeps both points
            // for the crease, but the outline takes the point once.
            const bool isJoint = !outline.empty() && i == 0;
            if (!isJoint) outline.push_back(p);
        }
    }
    if (outline.empty()) return;
    // The sides: the region between the outline and the ground, one face each.
    for (const float x : {-half, half}) {
        const glm::vec3 n(x < 0.0f ? -1.0f : 1.0f, 0.0f, 0.0f);
        uint32_t previous = 0;
        for (size_t i = 0; i < outline.size(); ++i) {
            const uint32_t top = walls.Vertex({x, outline[i].y, outline[i].z}, n);
            walls.Vertex({x, 0.0f, outline[i].z}, n);
            // Where the outline touches the ground, top and bottom coincide: a sloping stretch
            // leaves one triangle and a level one none.
            if (i > 0) walls.Quad(previous, top, top + 1, previous + 1);
            previous = top;
        }
    }
    // The ends, where the outline stands above the ground.
    const ProfilePoint& first = outline.front();
    if (first.y > kGroundEpsilon)
        walls.FlatQuad({-half, 0.0f, first.z}, {half, 0.0f, first.z}, {half, first.y, first.z},
                       {-half, first.y, first.z}, {0.0f, 0.0f, -1.0f});
    const ProfilePoint& last = outline.back();
    if (last.y > kGroundEpsilon)
        walls.FlatQuad({-half, 0.0f, last.z}, {half, 0.0f, last.z}, {half, last.y, last.z},
                       {-half, last.y, last.z}, {0.0f, 0.0f, 1.0f});
}

void SweepPipe(MeshBuilder& mesh, const std::vector<glm::vec3>& centre, float radius, int sides,
               bool closed) {
    const size_t count = centre.size();
    if (count < 2) return;
    std::vector<uint32_t> rings;
    std::vector<glm::vec3> tangents;
    for (size_t i = 0; i < count; ++i) {
        // The direction at a point runs between its neighbours, so a ring at a bend stands halfway
        // between the two segments. Open ends use their single segment; the two points compared
        // must differ.
        const glm::vec3 ahead = closed ? centre[(i + 1) % count] : centre[std::min(i + 1, count - 1)];
        const glm::vec3 behind = closed ? centre[(i + count - 1) % count] : centre[i == 0 ? 0 : i - 1];
        const glm::vec3 t = glm::normalize(ahead - behind);
        // Rings stand square to the centre line, their first facet's normal as near up as it can be.
        const glm::vec3 reference = std::abs(t.y) > 0.9f ? kForward : kUp;
        // Removing the part along t leaves a vector square to the line. Within about 26 degrees of
        // vertical, up would leave too little, so forward serves instead, as for upright posts.
        const glm::vec3 u = glm::normalize(reference - t * glm::dot(t, reference));
        const glm::vec3 s = glm::cross(t, u);
        tangents.push_back(t);
        for (int k = 0; k < sides; ++k) {
            const float a =
                2.0f * std::numbers::pi_v<float> * static_cast<float>(k) / static_cast<float>(sides);
            const glm::vec3 out = std::cos(a) * u + std::sin(a) * s;
            const uint32_t v = mesh.Vertex(centre[i] + radius * out, out);
            // A ring's vertices are consecutive, so its first index is enough to find facet k.
            if (k == 0) rings.push_back(v);
        }
    }
    const size_t segments = closed ? count : count - 1;
    const uint32_t n = static_cast<uint32_t>(sides);
    for (size_t i = 0; i < segments; ++i) {
        const uint32_t a = rings[i], b = rings[(i + 1) % count];
        for (uint32_t k = 0; k < n; ++k) {
            const uint32_t k1 = (k + 1) % n;
            mesh.Quad(a + k, a + k1, b + k1, b + k);
        }
    }
    if (closed) return;
    // Caps: a fan on each end, with vertices of their own for the flat normal.
    for (const size_t end : {size_t{0}, count - 1}) {
        // Tangents point along the line, so the starting cap needs the reverse to face outwards.
        const glm::vec3 normal = end == 0 ? -tangents[end] : tangents[end];
        const uint32_t hub = mesh.Vertex(centre[end], normal);
        const uint32_t rim = hub + 1;
        for (uint32_t k = 0; k < n; ++k)
            mesh.Vertex(mesh.Position(rings[end] + k), normal);
        for (uint32_t k = 0; k < n; ++k)
            mesh.Triangle(hub, rim + k, rim + (k + 1) % n);
    }
}

} // namespace kt::park_mesh
