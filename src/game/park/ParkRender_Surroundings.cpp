// What stands round a park: a paved strip, grass or asphalt beyond it, a fence with a gate, benches, a
// low wall and trees. All placed by rule from the ridden area's bounds, with CellNoise for the small
// differences between trees; nothing here reads the engine's random source, which the ride uses.
#include "engine/math/Math.h"
#include "engine/render/MeshBuilder.h"
#include "game/park/ParkRenderParts.h"

#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace kt::park_render {

namespace {

// Distances out from the ridden area's edge, m.
constexpr float kPathWidth = 6.0f;     // paved strip round the park
constexpr float kGroundReach = 150.0f; // grass or asphalt beyond the strip
constexpr float kBenchAt = 2.0f;       // bench seats' centres
constexpr float kWallAt = 2.0f;        // the low wall's centre line
constexpr float kFenceAt = 4.5f;
constexpr float kTreesFrom = 9.0f, kTreesTo = 13.0f;
constexpr float kGateWidth = 4.0f; // the fence's opening, in the middle of the -z side
constexpr float kPathSlab = 3.0f, kGroundCell = 20.0f;
constexpr float kPostSpacing = 2.5f; // at most, between fence posts
constexpr float kTreeCoarseBeyond = 40.0f;

// A rectangle of the ground, [x0, x1] x [z0, z1], as low as the drawn flats, facing up.
Polygon GroundRect(float x0, float z0, float x1, float z1) {
    const glm::vec3 up = kUp;
    const float y = -ParkRender::kGroundDrop;
    // Counter-clockwise seen from above (cross of the first two edges points up).
    return {{{x0, y, z0}, up}, {{x0, y, z1}, up}, {{x1, y, z1}, up}, {{x1, y, z0}, up}};
}

// A run of parts, named "<name> <n>" when there are several, in key order.
template <class Key>
void Emit(std::map<Key, MeshWriter>& meshes, const char* name, ParkShade shade, bool castShadows,
          std::vector<ParkRenderPart>& parts) {
    int n = 0;
    for (auto& [key, writer] : meshes) {
        MeshPtr mesh = writer.Finish();
        if (!mesh) continue;
        ParkRenderPart part;
        part.name = meshes.size() > 1 ? std::string(name) + " " + std::to_string(n++) : std::string(name);
        part.shade = shade;
        part.castShadows = castShadows;
        part.surroundings = true;
        part.levels.push_back({mesh});
        parts.push_back(std::move(part));
    }
}

glm::mat4 Place(glm::vec3 at, float yawDegrees) {
    return glm::rotate(glm::translate(glm::mat4(1.0f), at), yawDegrees * kDeg2Rad, kUp);
}

// A box between two points on the ground plan (a rail or a wall), `size` across and high, its middle
// at height y.
void Beam(Mesh& mesh, glm::vec2 from, glm::vec2 to, float y, glm::vec2 size, Color color) {
    const glm::vec2 d = to - from;
    const float length = glm::length(d);
    if (length < 1e-3f) return;
    const glm::vec2 mid = 0.5f * (from + to);
    const float yaw = std::atan2(d.x, d.y) * kRad2Deg; // from +z towards +x
    MeshBuilder::Box(mesh, {size.x, size.y, length}, color, Place({mid.x, y, mid.y}, yaw));
}

// A bench 1.8 m long, facing along its local +z: seat and back of wood on two steel frames.
void Bench(Mesh& mesh, glm::vec3 at, float yaw) {
    const glm::mat4 base = Place(at, yaw);
    const auto box = [&](glm::vec3 size, glm::vec3 centre, Color color) {
        MeshBuilder::Box(mesh, size, color, glm::translate(base, centre));
    };
    box({1.8f, 0.05f, 0.42f}, {0.0f, 0.45f, 0.0f}, palette::kBenchWood);
    box({1.8f, 0.30f, 0.05f}, {0.0f, 0.75f, -0.23f}, Scaled(palette::kBenchWood, 0.9f));
    for (const float x : {-0.75f, 0.75f}) {
        box({0.06f, 0.43f, 0.40f}, {x, 0.215f, 0.0f}, palette::kDarkSteel);
        box({0.06f, 0.36f, 0.05f}, {x, 0.66f, -0.23f}, palette::kDarkSteel);
    }
}

// A tree of a trunk and a round crown; `n` (-1..1) varies its size and green.
void Tree(Mesh& mesh, glm::vec3 at, float n, bool coarse) {
    const float trunk = 2.4f + 0.6f * n, crown = 2.0f + 0.4f * n;
    const glm::mat4 base = glm::translate(glm::mat4(1.0f), at);
    MeshBuilder::Cylinder(mesh, 0.16f, trunk, coarse ? 4 : 6, palette::kTrunk,
                          glm::translate(base, {0.0f, 0.5f * trunk, 0.0f}));
    const glm::mat4 top =
        glm::scale(glm::translate(base, {0.0f, trunk + 0.75f * crown, 0.0f}), {1.0f, 0.9f, 1.0f});
    MeshBuilder::Sphere(mesh, crown, coarse ? 6 : 10, coarse ? 4 : 7,
                        Scaled(palette::kLeaves, 1.0f + 0.12f * n), top);
}

// The point `u` metres round the rectangle [lo, hi] (x, z), from its (-x, -z) corner along -z's side
// towards +x, then up +x's side, back along +z's and down -x's; and the side it is on (0 to 3).
std::pair<glm::vec2, int> AroundRect(glm::vec2 lo, glm::vec2 hi, float u) {
    const float w = hi.x - lo.x, d = hi.y - lo.y;
    u = std::fmod(std::fmod(u, 2.0f * (w + d)) + 2.0f * (w + d), 2.0f * (w + d));
    if (u < w) return {{lo.x + u, lo.y}, 0};
    if ((u -= w) < d) return {{hi.x, lo.y + u}, 1};
    if ((u -= d) < w) return {{hi.x - u, hi.y}, 2};
    u -= w;
    return {{lo.x, hi.y - u}, 3};
}

} // namespace

void AddSurroundings(const ParkSurroundings& s, glm::vec3 lo3, glm::vec3 hi3,
                     std::vector<ParkRenderPart>& parts) {
    const glm::vec2 lo(lo3.x, lo3.z), hi(hi3.x, hi3.z);
    const float gateX = 0.5f * (lo.x + hi.x);

    // The ground: a paved strip in slabs, and beyond it grass or asphalt; a side a part.
    {
        const float p = kPathWidth, r = kPathWidth + kGroundReach;
        const Polygon path[4] = {
            GroundRect(lo.x - p, lo.y - p, hi.x + p, lo.y), GroundRect(hi.x, lo.y, hi.x + p, hi.y),
            GroundRect(lo.x - p, hi.y, hi.x + p, hi.y + p), GroundRect(lo.x - p, lo.y, lo.x, hi.y)};
        const Polygon ground[4] = {GroundRect(lo.x - r, lo.y - r, hi.x + r, lo.y - p),
                                   GroundRect(hi.x + p, lo.y - p, hi.x + r, hi.y + p),
                                   GroundRect(lo.x - r, hi.y + p, hi.x + r, hi.y + r),
                                   GroundRect(lo.x - r, lo.y - p, lo.x - p, hi.y + p)};
        const bool grass = s.ground == ParkSurroundings::Ground::Grass;
        const Color base = grass ? palette::kGrass : palette::kAsphalt;
        const ToneFn pathTone = [](glm::vec3 world, glm::vec3, glm::vec3, float panel) {
            return Scaled(palette::kPath, 1.0f + 0.03f * Wave(world) + 0.04f * panel);
        };
        const ToneFn groundTone = [&](glm::vec3 world, glm::vec3, glm::vec3, float) {
            return Scaled(base, 1.0f + (grass ? 0.08f : 0.03f) * Wave(0.12f * world));
        };
        std::map<int, MeshWriter> paths, grounds;
        for (int side = 0; side < 4; ++side) {
            MeshWriter& pathMesh = paths[side];
            AddPanels({path[side]}, {}, {kPathSlab, kPathSlab}, 7001u, pathTone,
                      [&](int, int) -> MeshWriter& { return pathMesh; });
            MeshWriter& groundMesh = grounds[side];
            AddPanels({ground[side]}, {}, {kGroundCell, kGroundCell}, 7002u, groundTone,
                      [&](int, int) -> MeshWriter& { return groundMesh; });
        }
        Emit(paths, "Path", ParkShade::Concrete, false, parts);
        Emit(grounds, "Ground", grass ? ParkShade::Nature : ParkShade::Concrete, false, parts);
    }

    // The fence: posts and three rails round the park, a side a part, open at the gate.
    if (s.fence) {
        const glm::vec2 flo = lo - kFenceAt, fhi = hi + kFenceAt;
        const glm::vec2 corners[4] = {{flo.x, flo.y}, {fhi.x, flo.y}, {fhi.x, fhi.y}, {flo.x, fhi.y}};
        std::map<int, MeshWriter> sides;
        const auto run = [&](Mesh& mesh, glm::vec2 from, glm::vec2 to) {
            const float length = glm::length(to - from);
            const int spans = std::max(1, static_cast<int>(std::ceil(length / kPostSpacing)));
            for (int k = 0; k <= spans; ++k) {
                const glm::vec2 p = from + (to - from) * (static_cast<float>(k) / static_cast<float>(spans));
                MeshBuilder::Box(mesh, {0.06f, 1.2f, 0.06f}, palette::kFence,
                                 glm::translate(glm::mat4(1.0f), {p.x, 0.6f, p.y}));
            }
            for (const float y : {0.12f, 0.6f, 1.16f})
                Beam(mesh, from, to, y, {0.035f, 0.035f}, palette::kFence);
        };
        for (int side = 0; side < 4; ++side) {
            const glm::vec2 a = corners[side], b = corners[(side + 1) % 4];
            Mesh& mesh = sides[side].mesh();
            if (side == 0) { // the -z side, with the gate in its middle
                run(mesh, a, {gateX - 0.5f * kGateWidth, a.y});
                run(mesh, {gateX + 0.5f * kGateWidth, a.y}, b);
            } else {
                run(mesh, a, b);
            }
        }
        Emit(sides, "Fence", ParkShade::Paint, true, parts);
    }

    // The low wall along the +z side, three fifths of its length.
    if (s.wall) {
        std::map<int, MeshWriter> wall;
        const float half = 0.3f * (hi.x - lo.x), z = hi.y + kWallAt;
        Beam(wall[0].mesh(), {gateX - half, z}, {gateX + half, z}, 0.25f, {0.35f, 0.5f}, palette::kWall);
        Emit(wall, "Wall", ParkShade::Concrete, true, parts);
    }

    // Benches along the -z, -x and +x sides facing the park, evenly by length, kept off the corners and
    // the gate.
    if (s.benches > 0) {
        std::map<int, MeshWriter> benches;
        const float w = hi.x - lo.x, d = hi.y - lo.y, total = w + 2.0f * d;
        for (int k = 0; k < s.benches; ++k) {
            float u = (static_cast<float>(k) + 0.5f) / static_cast<float>(s.benches) * total;
            glm::vec3 at;
            float yaw;
            if (u < w) {
                u = std::clamp(u, 2.0f, std::max(2.0f, w - 2.0f));
                const float x = lo.x + u;
                const float gap = 0.5f * kGateWidth + 1.5f;
                at = {std::abs(x - gateX) < gap ? gateX + (x < gateX ? -gap : gap) : x, 0.0f,
                      lo.y - kBenchAt};
                yaw = 0.0f; // facing +z, into the park
            } else if ((u -= w) < d) {
                at = {lo.x - kBenchAt, 0.0f, lo.y + std::clamp(u, 2.0f, std::max(2.0f, d - 2.0f))};
                yaw = 90.0f;
            } else {
                u -= d;
                at = {hi.x + kBenchAt, 0.0f, lo.y + std::clamp(u, 2.0f, std::max(2.0f, d - 2.0f))};
                yaw = -90.0f;
            }
            Bench(benches[0].mesh(), at, yaw);
        }
        Emit(benches, "Benches", ParkShade::Paint, true, parts);
    }

    // Trees outside the fence, evenly round the park with a little scatter in place and size; each side's
    // trees one part, with a coarse level for the distance.
    if (s.trees > 0) {
        std::map<int, MeshWriter> near, far;
        for (int k = 0; k < s.trees; ++k) {
            const float out = kTreesFrom + (kTreesTo - kTreesFrom) * (0.5f + 0.5f * CellNoise(k, 1, 7003u));
            const glm::vec2 tlo = lo - out, thi = hi + out;
            const float perimeter = 2.0f * (thi.x - tlo.x + thi.y - tlo.y);
            const float u = (static_cast<float>(k) + 0.5f + 0.35f * CellNoise(k, 2, 7003u)) /
                            static_cast<float>(s.trees) * perimeter;
            auto [p, side] = AroundRect(tlo, thi, u);
            // Not in front of the gate.
            if (side == 0 && std::abs(p.x - gateX) < kGateWidth)
                p.x = gateX + (p.x < gateX ? -1.0f : 1.0f) * kGateWidth;
            const float n = CellNoise(k, 3, 7003u);
            Tree(near[side].mesh(), {p.x, 0.0f, p.y}, n, false);
            Tree(far[side].mesh(), {p.x, 0.0f, p.y}, n, true);
        }
        const size_t first = parts.size();
        Emit(near, "Trees", ParkShade::Nature, true, parts);
        size_t i = first;
        for (auto& [side, writer] : far) {
            if (i >= parts.size()) break;
            MeshPtr coarse = writer.Finish();
            parts[i].levels.front().maxDistance = kTreeCoarseBeyond;
            parts[i].levels.push_back({coarse});
            ++i;
        }
    }
}

} // namespace kt::park_render
