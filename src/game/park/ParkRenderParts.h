// The pieces ParkRender*.cpp share: the palette, the tone of a vertex, meshes being filled with their
// vertices welded, and the cutting of planar polygons into panels. Used by ParkRender*.cpp only.
//
// Cutting keeps every point on its polygon's plane (a clip point is interpolated along an edge of the
// polygon), so a panelled surface lies exactly where its collider's triangles lie.
#pragma once

#include "engine/math/Color.h"
#include "engine/render/Mesh.h"
#include "game/park/ParkRender.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kt::park_render {

// Base colours, as albedo; vertices vary them a few per cent.
namespace palette {
inline constexpr Color kGroundConcrete{0.60f, 0.60f, 0.58f, 1.0f};
inline constexpr Color kConcrete{0.70f, 0.70f, 0.68f, 1.0f};
inline constexpr Color kConcreteDeck{0.64f, 0.64f, 0.62f, 1.0f};
inline constexpr Color kConcreteSide{0.47f, 0.47f, 0.46f, 1.0f};
inline constexpr Color kWood{0.76f, 0.64f, 0.47f, 1.0f}; // sealed plywood riding surface
inline constexpr Color kWoodDeck{0.62f, 0.50f, 0.36f, 1.0f};
inline constexpr Color kWoodSide{0.20f, 0.37f, 0.46f, 1.0f}; // painted sides
inline constexpr Color kSteel{0.80f, 0.81f, 0.83f, 1.0f};
inline constexpr Color kDarkSteel{0.34f, 0.35f, 0.37f, 1.0f};
inline constexpr Color kTrim{0.58f, 0.59f, 0.61f, 1.0f}; // the steel strip along a deck's open edge
inline constexpr Color kCone{0.96f, 0.42f, 0.06f, 1.0f};
inline constexpr Color kBin{0.14f, 0.36f, 0.22f, 1.0f};
inline constexpr Color kPath{0.42f, 0.42f, 0.43f, 1.0f};
inline constexpr Color kGrass{0.30f, 0.47f, 0.20f, 1.0f};
inline constexpr Color kAsphalt{0.21f, 0.21f, 0.22f, 1.0f};
inline constexpr Color kFence{0.15f, 0.29f, 0.19f, 1.0f};
inline constexpr Color kBenchWood{0.56f, 0.37f, 0.20f, 1.0f};
inline constexpr Color kTrunk{0.35f, 0.25f, 0.16f, 1.0f};
inline constexpr Color kLeaves{0.21f, 0.42f, 0.16f, 1.0f};
inline constexpr Color kWall{0.62f, 0.61f, 0.58f, 1.0f};
} // namespace palette

Color Scaled(Color c, float factor);
// A smooth wave over space in -1..1, about 8 m across, so that large surfaces are not one flat tone.
float Wave(glm::vec3 p);
// A value in -1..1 fixed for an integer cell (and a salt, to tell uses apart): no state, no engine.
float CellNoise(int i, int j, uint32_t salt);
// 0 at the ground, 1 from `height` up: sides and walls darken towards their foot.
float Foot(float height, float localY);

// A mesh being filled. Vertices given to Weld are shared when their position, normal and tag (the
// panel's tone) are equal bit for bit; their colour is asked for only when one is new.
class MeshWriter {
public:
    MeshWriter() : mesh_(std::make_shared<Mesh>()) {}
    Mesh& mesh() { return *mesh_; }
    uint32_t Add(glm::vec3 position, glm::vec3 normal, Color color);
    template <class ColorOf>
    uint32_t Weld(glm::vec3 position, glm::vec3 normal, float tag, ColorOf&& colorOf) {
        const uint32_t hash = Hash(position, normal, tag);
        if (2 * (welded_ + 1) > slots_.size()) Grow();
        const size_t mask = slots_.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const uint32_t slot = slots_[i];
            if (slot == 0) {
                const uint32_t v = Add(position, normal, colorOf());
                tags_.resize(mesh_->vertices.size());
                tags_[v] = tag;
                slots_[i] = v + 1;
                ++welded_;
                return v;
            }
            if (Same(slot - 1, position, normal, tag)) return slot - 1;
        }
    }
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        mesh_->indices.insert(mesh_->indices.end(), {a, b, c});
    }
    // The mesh with its bounds computed; null when it has no triangle.
    MeshPtr Finish();

private:
    static uint32_t Hash(glm::vec3 position, glm::vec3 normal, float tag);
    bool Same(uint32_t vertex, glm::vec3 position, glm::vec3 normal, float tag) const;
    void Grow();

    MeshPtr mesh_;
    // Open addressing: a welded vertex's index + 1 in its slot, 0 for an empty slot.
    std::vector<uint32_t> slots_;
    std::vector<float> tags_; // per vertex, read for welded ones only
    size_t welded_ = 0;
};

// Where panels are laid out: local = toLocal * (world - origin); panels are cells of (x, z) there.
struct PanelFrame {
    glm::quat toLocal{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 origin{0.0f};
    glm::vec3 Local(glm::vec3 world) const { return toLocal * (world - origin); }
};

struct PolygonVertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
};

// A convex planar polygon, wound as its triangles were.
using Polygon = std::vector<PolygonVertex>;

// The triangles of a surface as polygons: two triangles that share an edge and a plane (a quad of the
// generator) become one.
std::vector<Polygon> PolygonsOf(const ParkSurface& surface);

// The colour of a vertex: its place, normal, local place and the tone (-1..1) of the panel it is in.
using ToneFn = std::function<Color(glm::vec3 world, glm::vec3 normal, glm::vec3 local, float panelTone)>;
// The mesh a panel goes into, by its cell.
using MeshFor = std::function<MeshWriter&(int i, int j)>;

// The surface as it is, its vertices and triangles copied, coloured by `tone` (a panel tone of 0).
void AddWhole(const ParkSurface& surface, const PanelFrame& frame, const ToneFn& tone, MeshWriter& mesh);

// Cuts each polygon along the frame's planes x = k * size.x and z = k * size.y and adds the pieces to
// the mesh of their cell, vertices welded within a mesh. `salt` picks the panels' tones.
void AddPanels(const std::vector<Polygon>& polygons, const PanelFrame& frame, glm::vec2 size, uint32_t salt,
               const ToneFn& tone, const MeshFor& meshFor);

// The ground, fence, benches, wall and trees round the ridden area [lo, hi] (its x and z; the ground
// is at y = 0), appended as parts. Nothing reaches inside the area.
void AddSurroundings(const ParkSurroundings& surroundings, glm::vec3 lo, glm::vec3 hi,
                     std::vector<ParkRenderPart>& parts);

} // namespace kt::park_render
