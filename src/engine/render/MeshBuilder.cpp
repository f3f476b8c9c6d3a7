/*
 * Builds basic solids, pipes and copies of other meshes by appending to a mesh's vectors. All but
 * the mesh copy go through a Writer, which transforms and tints a vertex and returns its index for
 * the faces to use. Round solids are a side profile swept around the Y axis, with discs closing a
 * cylinder, while a pipe lays its own rings along a line. New indices start after the vertices
 * already present, so calls can follow one another on one mesh.
 */
#include "engine/render/MeshBuilder.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/mat3x3.hpp>

#include <algorithm>
#include <cmath>

namespace kt::MeshBuilder {

namespace {

// Keeps references to the mesh and the transform, so both must outlive it; this is why Tube names
// its identity matrix.
struct Writer {
    Mesh& mesh;
    const glm::mat4& transform;
    glm::mat3 normalMatrix;
    Color color;

    // The inverse transpose keeps normals perpendicular under uneven scale: doubling x turns (1,
    // 1, 0) into (0.5, 1, 0) before it is normalised.
    Writer(Mesh& m, const glm::mat4& t, Color c)
        : mesh(m), transform(t), normalMatrix(glm::transpose(glm::inverse(glm::mat3(t)))), color(c) {}

    uint32_t Add(glm::vec3 position, glm::vec3 normal, glm::vec2 uv) {
        Vertex v;
        v.position = glm::vec3(transform * glm::vec4(position, 1.0f));
        const glm::vec3 n = normalMatrix * normal;
        const float length = glm::length(n);
        v.normal = length > 0.0f ? n / length : glm::vec3(0.0f, 1.0f, 0.0f);
        v.color = color;
        v.uv = uv;
        mesh.vertices.push_back(v);
        return static_cast<uint32_t>(mesh.vertices.size() - 1);
    }
    void Triangle(uint32_t a, uint32_t b, uint32_t c) { mesh.indices.insert(mesh.indices.end(), {a, b, c}); }
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { // counter-clockwise a b c d
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
};

// A surface of revolution around +Y: `profile` lists (radius, y, normal in the (r, y) plane) from bottom to
// top.
struct ProfilePoint {
    float radius;
    float y;
    glm::vec2 normal;
    float v;
};

// Makes one row of vertices per profile point. The points must run upwards, because the quads face
// outwards only for that order. Nothing closes the end rows, so a solid needs a profile that
// reaches the axis, or discs.
void Revolve(Writer& w, const std::vector<ProfilePoint>& profile, int segments) {
    segments = std::max(segments, 3);
    const uint32_t first = static_cast<uint32_t>(w.mesh.vertices.size());
    // The extra column repeats the first position with u = 1 instead of 0, so the texture does not
    // run backwards across the seam. 8 segments and 2 profile points make 18 vertices and 8 quads.
    const int columns = segments + 1;
    for (const ProfilePoint& p : profile) {
        for (int i = 0; i <= segments; ++i) {
            const float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
            const float c = std::cos(a), s = std::sin(a);
            w.Add({p.radius * c, p.y, -p.radius * s}, {p.normal.x * c, p.normal.y, -p.normal.x * s},
                  {static_cast<float>(i) / static_cast<float>(segments), p.v});
        }
    }
    for (size_t row = 0; row + 1 < profile.size(); ++row) {
        for (int i = 0; i < segments; ++i) {
            const uint32_t a = first + static_cast<uint32_t>(row * columns + i);
            const uint32_t b = a + 1;
            const uint32_t c = b + static_cast<uint32_t>(columns);
            const uint32_t d = a + static_cast<uint32_t>(columns);
            w.Quad(a, b, c, d);
        }
    }
}

// A fan with vertices of its own and a straight normal, so a cylinder's rim stays a hard edge. The
// winding flips with `up` to keep the front on the normal's side.
void Disc(Writer& w, float radius, float y, bool up, int segments) {
    segments = std::max(segments, 3);
    const glm::vec3 normal(0.0f, up ? 1.0f : -1.0f, 0.0f);
    const uint32_t centre = w.Add({0.0f, y, 0.0f}, normal, {0.5f, 0.5f});
    for (int i = 0; i <= segments; ++i) {
        const float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
        w.Add({radius * std::cos(a), y, -radius * std::sin(a)}, normal,
              {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (int i = 0; i < segments; ++i) {
        const uint32_t a = centre + 1 + static_cast<uint32_t>(i), b = a + 1;
        if (up)
            w.Triangle(centre, a, b);
        else
            w.Triangle(centre, b, a);
    }
}

} // namespace

void Box(Mesh& mesh, glm::vec3 size, Color color, const glm::mat4& transform) {
    Writer w(mesh, transform, color);
    const glm::vec3 h = size * 0.5f;
    // Each face: normal, and two in-face axes u, v with u x v = normal.
    const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const glm::vec3& n : normals) {
        const glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        const glm::vec3 a = glm::cross(u, n); // a x u = n, so the corners run counter-clockwise
        // Corners of a cube of half size 1, scaled per axis by h below. For the +X face of a (2,
        // 4, 6) box, a is -Z and the first corner (1, -1, 1) becomes (1, -2, 3).
        const glm::vec3 corner[4] = {(n - a - u), (n + a - u), (n + a + u), (n - a + u)};
        uint32_t ids[4];
        for (int i = 0; i < 4; ++i)
            ids[i] = w.Add(corner[i] * h, n, {i == 1 || i == 2 ? 1.0f : 0.0f, i >= 2 ? 1.0f : 0.0f});
        w.Quad(ids[0], ids[1], ids[2], ids[3]);
    }
}

void Cylinder(Mesh& mesh, float radius, float height, int segments, Color color, const glm::mat4& transform) {
    Writer w(mesh, transform, color);
    const float h = height * 0.5f;
    Revolve(w, {{radius, -h, {1, 0}, 0.0f}, {radius, h, {1, 0}, 1.0f}}, segments);
    Disc(w, radius, h, true, segments);
    Disc(w, radius, -h, false, segments);
}

void Sphere(Mesh& mesh, float radius, int segments, int rings, Color color, const glm::mat4& transform) {
    Writer w(mesh, transform, color);
    rings = std::max(rings, 2);
    std::vector<ProfilePoint> profile;
    for (int r = 0; r <= rings; ++r) {
        // Latitude: 4 rings give rows at -90, -45, 0, 45 and 90 degrees. The pole rows shrink to a
        // point, so half of each quad touching them has practically no area.
        const float phi =
            -glm::half_pi<float>() + glm::pi<float>() * static_cast<float>(r) / static_cast<float>(rings);
        profile.push_back({radius * std::cos(phi),
                           radius * std::sin(phi),
                           {std::cos(phi), std::sin(phi)},
                           static_cast<float>(r) / static_cast<float>(rings)});
    }
    Revolve(w, profile, segments);
}

void Capsule(Mesh& mesh, float radius, float height, int segments, Color color, const glm::mat4& transform) {
    Writer w(mesh, transform, color);
    // Half the straight wall: radius 0.5 and height 2 give 0.5, so the ends lie at -1 and 1. A
    // height below twice the radius clamps to 0 and leaves a sphere, longer than the height asked
    // for.
    const float half = std::max(height * 0.5f - radius, 0.0f);
    const int capRings = std::max(segments / 4, 2);
    std::vector<ProfilePoint> profile;
    for (int r = 0; r <= capRings; ++r) { // bottom cap, pole to equator
        const float phi = -glm::half_pi<float>() +
                          glm::half_pi<float>() * static_cast<float>(r) / static_cast<float>(capRings);
        profile.push_back(
            {radius * std::cos(phi), -half + radius * std::sin(phi), {std::cos(phi), std::sin(phi)}, 0.0f});
    }
    // The equator is now in the profile twice, at -half and +half, and the quads between those
    // rows form the wall. With v constant on each cap, it changes only along the wall.
    for (int r = 0; r <= capRings; ++r) { // top cap, equator to pole
        const float phi = glm::half_pi<float>() * static_cast<float>(r) / static_cast<float>(capRings);
        profile.push_back(
            {radius * std::cos(phi), half + radius * std::sin(phi), {std::cos(phi), std::sin(phi)}, 1.0f});
    }
    Revolve(w, profile, segments);
}

void Tube(Mesh& mesh, const std::vector<glm::vec3>& points, float radius, int segments, Color color) {
    if (points.size() < 2) return;
    segments = std::max(segments, 3);
    const glm::mat4 identity(1.0f);
    Writer w(mesh, identity, color);
    const uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
    // A frame carried along the line (parallel transport), so the pipe does not twist.
    glm::vec3 tangent = glm::normalize(points[1] - points[0]);
    // A helper axis well away from the line's direction, since the cross product with a parallel
    // one would vanish.
    glm::vec3 side = std::abs(tangent.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    glm::vec3 normal = glm::normalize(glm::cross(side, tangent));
    float along = 0.0f;
    for (size_t i = 0; i < points.size(); ++i) {
        glm::vec3 t = i + 1 < points.size() ? points[i + 1] - points[i] : points[i] - points[i - 1];
        // An inner ring faces along the line between its neighbours, which tilts it into the bend:
        // for (0, 0, 0), (0, 0, 1), (1, 0, 1) the middle one faces (1, 0, 1), normalised.
        if (i > 0 && i + 1 < points.size()) t = points[i + 1] - points[i - 1];
        // Where the line doubles back onto the same place there is no direction to take, so the
        // previous one stays.
        if (glm::length(t) > 1e-6f)
            t = glm::normalize(t);
        else
            t = tangent;
        // Removes the part of the carried normal that lies along the new direction, keeping the
        // ring square to it. If almost nothing is left, the frame restarts from `side`.
        normal = normal - t * glm::dot(normal, t);
        if (glm::length(normal) < 1e-6f) normal = glm::normalize(glm::cross(side, t));
        normal = glm::normalize(normal);
        const glm::vec3 binormal = glm::cross(t, normal);
        // v is distance travelled, not a 0 to 1 share: pieces of length 2 and 3 give 0, 2 and 5.
        if (i > 0) along += glm::length(points[i] - points[i - 1]);
        for (int s = 0; s <= segments; ++s) {
            const float a = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
            const glm::vec3 dir = normal * std::cos(a) + binormal * std::sin(a);
            w.Add(points[i] + dir * radius, dir,
                  {static_cast<float>(s) / static_cast<float>(segments), along});
        }
        tangent = t;
    }
    const uint32_t columns = static_cast<uint32_t>(segments + 1);
    for (uint32_t row = 0; row + 1 < points.size(); ++row)
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            const uint32_t a = first + row * columns + s;
            w.Quad(a, a + 1, a + columns + 1, a + columns);
        }
}

void Plane(Mesh& mesh, glm::vec2 size, Color color, const glm::mat4& transform) {
    Writer w(mesh, transform, color);
    const glm::vec2 h = size * 0.5f;
    const uint32_t a = w.Add({-h.x, 0, h.y}, {0, 1, 0}, {0, 0});
    const uint32_t b = w.Add({h.x, 0, h.y}, {0, 1, 0}, {1, 0});
    const uint32_t c = w.Add({h.x, 0, -h.y}, {0, 1, 0}, {1, 1});
    const uint32_t d = w.Add({-h.x, 0, -h.y}, {0, 1, 0}, {0, 1});
    w.Quad(a, b, c, d);
}

void Append(Mesh& mesh, const Mesh& source, const glm::mat4& transform) {
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
    const uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
    for (Vertex v : source.vertices) {
        v.position = glm::vec3(transform * glm::vec4(v.position, 1.0f));
        const glm::vec3 n = normalMatrix * v.normal;
        const float length = glm::length(n);
        v.normal = length > 0.0f ? n / length : glm::vec3(0, 1, 0);
        mesh.vertices.push_back(v);
    }
    // Source indices count from zero, so they shift past the vertices already here: with 24
    // present, 5 becomes 29.
    for (uint32_t index : source.indices)
        mesh.indices.push_back(base + index);
}

} // namespace kt::MeshBuilder
