// Tones, welded mesh writing and the cutting of planar polygons into panels, for ParkRender*.cpp.
#include "game/park/ParkRenderParts.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace kt::park_render {

Color Scaled(Color c, float factor) { return {c.r * factor, c.g * factor, c.b * factor, c.a}; }

namespace {
// A smooth periodic wave in -1..1 of period 1: a triangle wave rounded at its peaks (flat there, so
// the tone has no creases), cheaper than a sine.
float Ripple(float t) {
    float f = t - static_cast<float>(static_cast<int>(t)); // the fraction, without a call to floor
    if (f < 0.0f) f += 1.0f;
    const float tri = 4.0f * std::abs(f - 0.5f) - 1.0f;
    return tri * (1.5f - 0.5f * tri * tri);
}
} // namespace

float Wave(glm::vec3 p) {
    return 0.5f *
           (Ripple(0.113f * p.x + 0.037f * p.z + 0.059f * p.y) + Ripple(0.084f * p.z - 0.049f * p.x + 0.3f));
}

float CellNoise(int i, int j, uint32_t salt) {
    // A 32-bit integer mix (the finaliser of MurmurHash3) of the cell and the salt.
    uint32_t h =
        static_cast<uint32_t>(i) * 0x8da6b343u ^ static_cast<uint32_t>(j) * 0xd8163841u ^ salt * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffffu) / 32767.5f - 1.0f;
}

float Foot(float height, float localY) {
    const float t = std::clamp(localY / height, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

uint32_t MeshWriter::Hash(glm::vec3 position, glm::vec3 normal, float tag) {
    // Each word multiplied into 64 bits and folded: floats such as multiples of a slab's size have no
    // low bits set, so the slot is picked from the high half, where every bit of every word lands.
    const float words[7] = {position.x, position.y, position.z, normal.x, normal.y, normal.z, tag};
    uint64_t h = 0x9e3779b97f4a7c15ull;
    for (const float w : words) {
        h = (h ^ std::bit_cast<uint32_t>(w)) * 0xbf58476d1ce4e5b9ull;
        h ^= h >> 31;
    }
    return static_cast<uint32_t>(h >> 32);
}

bool MeshWriter::Same(uint32_t vertex, glm::vec3 position, glm::vec3 normal, float tag) const {
    const Vertex& v = mesh_->vertices[vertex];
    const auto same = [](float a, float b) {
        return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
    };
    return same(v.position.x, position.x) && same(v.position.y, position.y) &&
           same(v.position.z, position.z) && same(v.normal.x, normal.x) && same(v.normal.y, normal.y) &&
           same(v.normal.z, normal.z) && same(tags_[vertex], tag);
}

void MeshWriter::Grow() {
    std::vector<uint32_t> old = std::move(slots_);
    slots_.assign(std::max<size_t>(1024, 2 * old.size()), 0u);
    const size_t mask = slots_.size() - 1;
    for (const uint32_t slot : old) {
        if (slot == 0) continue;
        const Vertex& v = mesh_->vertices[slot - 1];
        size_t i = Hash(v.position, v.normal, tags_[slot - 1]) & mask;
        while (slots_[i] != 0)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

uint32_t MeshWriter::Add(glm::vec3 position, glm::vec3 normal, Color color) {
    Vertex v;
    v.position = position;
    v.normal = normal;
    v.color = color;
    mesh_->vertices.push_back(v);
    return static_cast<uint32_t>(mesh_->vertices.size() - 1);
}

MeshPtr MeshWriter::Finish() {
    if (mesh_->indices.empty()) return nullptr;
    mesh_->MarkChanged();
    slots_ = {};
    tags_ = {};
    welded_ = 0;
    return mesh_;
}

namespace {

glm::vec3 FaceOf(glm::vec3 a, glm::vec3 b, glm::vec3 c) { return glm::cross(b - a, c - a); }

// Whether the quad q (in order round its edge) is convex, turning the way of `normal` at every corner.
bool IsConvex(const glm::vec3 (&q)[4], glm::vec3 normal) {
    for (int i = 0; i < 4; ++i)
        if (glm::dot(FaceOf(q[i], q[(i + 1) % 4], q[(i + 2) % 4]), normal) <= 0.0f) return false;
    return true;
}

} // namespace

std::vector<Polygon> PolygonsOf(const ParkSurface& s) {
    std::vector<Polygon> out;
    const auto vertex = [&](uint32_t i) { return PolygonVertex{s.positions[i], s.normals[i]}; };
    // Triangles a and b as one quad when b runs an edge of a the other way, lies in a's plane and makes
    // a convex corner everywhere.
    const auto quad = [&](const uint32_t* a, const uint32_t* b) {
        for (int k = 0; k < 3; ++k) {
            const uint32_t from = a[k], to = a[(k + 1) % 3], other = a[(k + 2) % 3];
            for (int i = 0; i < 3; ++i) {
                if (b[i] != to || b[(i + 1) % 3] != from) continue;
                const uint32_t d = b[(i + 2) % 3];
                if (d == other) return false;
                const glm::vec3 q[4] = {s.positions[from], s.positions[d], s.positions[to],
                                        s.positions[other]};
                const glm::vec3 n =
                    glm::normalize(FaceOf(s.positions[a[0]], s.positions[a[1]], s.positions[a[2]]));
                // Within a hundredth of a millimetre of the first triangle's plane.
                if (std::abs(glm::dot(q[1] - q[0], n)) > 1e-5f || !IsConvex(q, n)) return false;
                out.push_back({vertex(from), vertex(d), vertex(to), vertex(other)});
                return true;
            }
        }
        return false;
    };
    const size_t count = s.triangleCount();
    for (size_t t = 0; t < count;) {
        const uint32_t* a = &s.indices[3 * t];
        if (t + 1 < count && quad(a, a + 3)) {
            t += 2;
            continue;
        }
        out.push_back({vertex(a[0]), vertex(a[1]), vertex(a[2])});
        t += 1;
    }
    return out;
}

namespace {

struct ClipVertex {
    glm::vec3 world, normal, local;
};

// The point where the edge (a, b) crosses local[axis] == c, computed from the edge's endpoints in a
// fixed order, so that the two polygons sharing an edge get the same point.
bool Before(glm::vec3 a, glm::vec3 b) {
    return a.x != b.x ? a.x < b.x : (a.y != b.y ? a.y < b.y : a.z < b.z);
}

ClipVertex Cross(ClipVertex a, ClipVertex b, int axis, float c) {
    if (Before(b.world, a.world)) std::swap(a, b);
    const float t = (c - a.local[axis]) / (b.local[axis] - a.local[axis]);
    ClipVertex v{a.world + (b.world - a.world) * t, a.normal + (b.normal - a.normal) * t,
                 a.local + (b.local - a.local) * t};
    v.local[axis] = c;
    return v;
}

// m: triangles lower than this over their longest edge are slivers.
constexpr float kSliver = 1e-5f;

// Keeps the part of the polygon where sign * (local[axis] - c) >= 0.
void Clip(const std::vector<ClipVertex>& in, std::vector<ClipVertex>& out, int axis, float c, float sign) {
    out.clear();
    const size_t n = in.size();
    for (size_t k = 0; k < n; ++k) {
        const ClipVertex& cur = in[k];
        const ClipVertex& next = in[(k + 1) % n];
        const float dc = sign * (cur.local[axis] - c), dn = sign * (next.local[axis] - c);
        if (dc >= 0.0f) out.push_back(cur);
        if ((dc >= 0.0f) != (dn >= 0.0f)) out.push_back(Cross(cur, next, axis, c));
    }
}

// The cells along one axis that a span [lo, hi] covers; one cell (of its middle) when the size is zero
// or the span is too thin to cut (a wall lying in a cutting plane).
struct Span {
    int first, last;
    bool cut;
};
Span CellsOf(float lo, float hi, float size) {
    if (size <= 0.0f) return {0, 0, false};
    if (hi - lo < 1e-4f) {
        const int cell = static_cast<int>(std::floor(0.5f * (lo + hi) / size));
        return {cell, cell, false};
    }
    return {static_cast<int>(std::floor(lo / size)), static_cast<int>(std::floor(hi / size)), true};
}

} // namespace

void AddWhole(const ParkSurface& surface, const PanelFrame& frame, const ToneFn& tone, MeshWriter& mesh) {
    const uint32_t base = static_cast<uint32_t>(mesh.mesh().vertices.size());
    for (size_t i = 0; i < surface.positions.size(); ++i) {
        const glm::vec3 p = surface.positions[i], n = surface.normals[i];
        mesh.Add(p, n, tone(p, n, frame.Local(p), 0.0f));
    }
    for (size_t t = 0; t < surface.indices.size(); t += 3)
        mesh.Triangle(base + surface.indices[t], base + surface.indices[t + 1],
                      base + surface.indices[t + 2]);
}

void AddPanels(const std::vector<Polygon>& polygons, const PanelFrame& frame, glm::vec2 size, uint32_t salt,
               const ToneFn& tone, const MeshFor& meshFor) {
    const bool panelled = size.x > 0.0f || size.y > 0.0f;
    std::vector<ClipVertex> source, column, rest, cell, restOfColumn, scratch;
    std::vector<uint32_t> corners;
    // One cell's piece of a polygon into its mesh, as a fan.
    const auto emit = [&](const std::vector<ClipVertex>& piece, int i, int j) {
        if (piece.size() < 3) return;
        const float panelTone = panelled ? CellNoise(i, j, salt) : 0.0f;
        MeshWriter& mesh = meshFor(i, j);
        corners.clear();
        for (const ClipVertex& v : piece) {
            const glm::vec3 n = glm::normalize(v.normal);
            const uint32_t index =
                mesh.Weld(v.world, n, panelTone, [&] { return tone(v.world, n, v.local, panelTone); });
            if (corners.empty() || corners.back() != index) corners.push_back(index);
        }
        if (corners.size() > 1 && corners.back() == corners.front()) corners.pop_back();
        const std::vector<Vertex>& vertices = mesh.mesh().vertices;
        for (size_t k = 1; k + 1 < corners.size(); ++k) {
            const glm::vec3 a = vertices[corners[0]].position, b = vertices[corners[k]].position,
                            c = vertices[corners[k + 1]].position;
            const glm::vec3 face = FaceOf(a, b, c);
            // Slivers along a cutting plane are left out: a triangle less than kSliver high over its
            // longest edge (a cut a float's error away from a corner, say) has no direction to face.
            const float longest = std::max({glm::distance(a, b), glm::distance(b, c), glm::distance(c, a)});
            if (glm::length(face) >= kSliver * longest) mesh.Triangle(corners[0], corners[k], corners[k + 1]);
        }
    };
    // Cuts `rest` at local[axis] == c: the part below into `below`, the part above stays in `rest`.
    const auto split = [&](std::vector<ClipVertex>& from, std::vector<ClipVertex>& below, int axis, float c) {
        Clip(from, below, axis, c, -1.0f);
        Clip(from, scratch, axis, c, 1.0f);
        std::swap(from, scratch);
    };
    for (const Polygon& polygon : polygons) {
        source.clear();
        glm::vec3 lo(INFINITY), hi(-INFINITY);
        for (const PolygonVertex& v : polygon) {
            const glm::vec3 local = frame.Local(v.position);
            source.push_back({v.position, v.normal, local});
            lo = glm::min(lo, local);
            hi = glm::max(hi, local);
        }
        const Span xs = CellsOf(lo.x, hi.x, size.x), zs = CellsOf(lo.z, hi.z, size.y);
        // Column by column along x, then cell by cell along z: each cut is made once.
        rest = source;
        for (int i = xs.first; i <= xs.last && rest.size() >= 3; ++i) {
            if (xs.cut && i < xs.last)
                split(rest, column, 0, static_cast<float>(i + 1) * size.x);
            else
                column = rest;
            restOfColumn = column;
            for (int j = zs.first; j <= zs.last && restOfColumn.size() >= 3; ++j) {
                if (zs.cut && j < zs.last)
                    split(restOfColumn, cell, 2, static_cast<float>(j + 1) * size.y);
                else
                    cell = restOfColumn;
                emit(cell, i, j);
            }
        }
    }
}

} // namespace kt::park_render
