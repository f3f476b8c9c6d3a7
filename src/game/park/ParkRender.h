// The drawn park: render meshes made from the same surfaces as the park's colliders, and the
// surroundings (ground, fence, benches, trees, a low wall) that stand outside everything ridden.
//
// Pure and deterministic, like the generator: BuildParkRender takes the description and its geometry
// (at the ridden detail, and at ParkDetail::Coarse for the far level) and returns parts, each a mesh
// per level of detail with the material kind to draw it with. The Park component makes an object of
// each part on the default layer; nothing here has a collider, so the ride never sees it.
//
// Surfaces keep the geometry's positions exactly: a flat or a ramp is at most cut into panels along
// planes through its own triangles, so every drawn point lies on a collider's triangle (flats alone
// are drawn kGroundDrop lower). Normals are the
// geometry's (shared along curves, split at creases). Colour is in the vertices: a tone per finish and
// role (riding surface, deck, side), a per-panel step and a gentle wave over the surface so that large
// areas read in depth, and sides darken towards the ground.
#pragma once

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "game/park/ParkDescription.h"
#include "game/park/ParkGeometry.h"

#include <glm/vec3.hpp>

#include <limits>
#include <string>
#include <vector>

namespace kt {

// The materials a drawn park uses; the colour of each surface is in its vertices.
enum class ParkShade : uint8_t {
    Concrete, // ground, bowls, ledges, walls: matt
    Wood,     // painted ramps: a little sheen
    Metal,    // copings, rails, posts, edge trims, fence: glossy and metallic
    Paint,    // cones, bins, benches: glossy paint
    Nature,   // grass, tree crowns and trunks: matt
};
inline constexpr int kParkShadeCount = 5;

// A Lit material for a shade: "_Color" white (the vertices carry the colour), "_Glossiness", "_Metallic".
MaterialPtr MakeParkMaterial(ParkShade shade);

struct ParkRenderLevel {
    MeshPtr mesh;                                               // null: nothing is drawn at this level
    float maxDistance = std::numeric_limits<float>::infinity(); // m from the camera to the mesh's bounds
};

struct ParkRenderPart {
    std::string name; // the object it becomes: "halfpipe Wood", "ground Concrete 2", "Trees 1"
    ParkShade shade = ParkShade::Concrete;
    bool castShadows = true;
    bool surroundings = false;           // a prop or the ground round the park, not a piece
    std::vector<ParkRenderLevel> levels; // nearest first; one level needs no switching
};

struct ParkRenderModel {
    std::vector<ParkRenderPart> parts; // the pieces' in piece order, then the surroundings
    // The ridden area: every collider's bounds, in the park's space. Surroundings stand outside it.
    glm::vec3 riddenMin{0.0f}, riddenMax{0.0f};

    // Triangles of every part at its nearest level.
    size_t triangleCount() const;
};

class ParkRender {
public:
    // Edges of panels: concrete slabs, and plywood sheets on wooden ramps (across, along), m.
    static constexpr float kSlab = 2.5f;
    static constexpr float kSheetAcross = 2.44f, kSheetAlong = 1.22f;
    // Flats are drawn in squares of this side (m), so that the back end can leave out those off screen.
    static constexpr float kChunk = 25.0f;
    // Flats and the ground round the park are drawn this far (m) below their colliders, so that where
    // a piece's floor overlaps a flat (a hole a little smaller than the piece) or a transition meets
    // it, the piece wins the depth test instead of flickering with it. Depth resolves 2 mm out to some
    // 100 m, where those overlaps are narrower than a pixel.
    static constexpr float kGroundDrop = 0.002f;
    // Beyond this distance (m) from a part's bounds its coarse level is drawn.
    static constexpr float kCoarseBeyond = 30.0f;
    // The strip of steel along the top of a raised deck's open edges: its height and its standing off
    // the side below (m), off far enough not to fight the side in the depth buffer from 150 m.
    static constexpr float kTrimHeight = 0.05f, kTrimOffset = 0.005f;

    // `coarse` is the same description at ParkDetail::Coarse; when its surfaces do not match
    // `geometry`'s one for one, every part has its near level only.
    static ParkRenderModel Build(const ParkDescription& description, const ParkGeometry& geometry,
                                 const ParkGeometry& coarse);
};

} // namespace kt
