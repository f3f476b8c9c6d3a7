/*
 * Turns the surfaces built for the park's colliders into meshes to draw. For each piece, Build has
 * AddPiece colour and sort the piece's surfaces into a map of mesh writers keyed by shade and
 * chunk, then finishes each writer into a part. The same pass over the coarse geometry fills a
 * second map, whose writers are matched to the first by key and become the far levels. Vertices
 * may be changed only between filling a writer and finishing it. The surroundings are appended
 * last, laid out round the ridden bounds.
 */
#include "game/park/ParkRender.h"

#include "engine/math/Math.h"
#include "game/park/ParkRenderParts.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>

namespace kt {

using namespace park_render;

MaterialPtr MakeParkMaterial(ParkShade shade) {
    struct Look {
        float glossiness, metallic;
    };
    // Indexed by the enum's value, so the rows must stay in the order of ParkShade; kShadeNames
    // below depends on the same order.
    static constexpr Look kLooks[kParkShadeCount] = {
        {0.08f, 0.0f}, // Concrete
        {0.30f, 0.0f}, // Wood
        {0.85f, 1.0f}, // Metal
        {0.45f, 0.0f}, // Paint
        {0.02f, 0.0f}, // Nature
    };
    auto material = std::make_shared<Material>("Lit");
    const Look& look = kLooks[static_cast<int>(shade)];
    material->SetColor("_Color", Color::White);
    material->SetFloat("_Glossiness", look.glossiness);
    material->SetFloat("_Metallic", look.metallic);
    return material;
}

size_t ParkRenderModel::triangleCount() const {
    size_t count = 0;
    // Only the front level counts, so a coarse level never adds to the sum; a part with no level
    // or a null mesh adds nothing.
    for (const ParkRenderPart& part : parts)
        if (!part.levels.empty() && part.levels.front().mesh)
            count += part.levels.front().mesh->triangleCount();
    return count;
}

namespace {

constexpr const char* kShadeNames[kParkShadeCount] = {"Concrete", "Wood", "Metal", "Paint", "Nature"};

// Heights (m) above a piece's foot under which a horizontal surface is its floor rather than a deck.
constexpr float kDeckAbove = 0.05f;

bool IsFlat(const ParkPiece& p) { return std::holds_alternative<FlatPiece>(p.shape); }
bool IsBowl(const ParkPiece& p) {
    return std::holds_alternative<BowlPiece>(p.shape) || std::holds_alternative<KidneyPiece>(p.shape);
}

// A finish set on the piece wins, and Default is resolved by shape. The result is therefore never
// Default, which AddPiece needs: it compares with Wood and Concrete to choose the panels.
ParkFinish FinishOf(const ParkPiece& piece) {
    if (piece.finish != ParkFinish::Default) return piece.finish;
    if (std::holds_alternative<BankPiece>(piece.shape) ||
        std::holds_alternative<QuarterPipePiece>(piece.shape) ||
        std::holds_alternative<HalfPipePiece>(piece.shape) ||
        std::holds_alternative<MegaRampPiece>(piece.shape) ||
        std::holds_alternative<SpinePiece>(piece.shape) || std::holds_alternative<HipPiece>(piece.shape))
        return ParkFinish::Wood;
    if (std::holds_alternative<RailPiece>(piece.shape)) return ParkFinish::Metal;
    return ParkFinish::Concrete;
}

// The colours of a finish: riding surface, deck, side.
struct Tones {
    Color surface, deck, side;
    // Multiplied by a panel tone in -1..1, so 0.03 makes neighbouring panels differ by up to 3%
    // either way from the base.
    float panelStep; // the tone difference between panels, a fraction
};

Tones TonesOf(ParkFinish finish, bool flat) {
    switch (finish) {
    case ParkFinish::Wood: return {palette::kWood, palette::kWoodDeck, palette::kWoodSide, 0.03f};
    case ParkFinish::Metal:
        return {palette::kSteel, Scaled(palette::kSteel, 0.92f), palette::kDarkSteel, 0.0f};
    default:
        return {flat ? palette::kGroundConcrete : palette::kConcrete, palette::kConcreteDeck,
                palette::kConcreteSide, 0.03f};
    }
}

ParkShade ShadeOf(ParkFinish finish) {
    switch (finish) {
    case ParkFinish::Wood: return ParkShade::Wood;
    case ParkFinish::Metal: return ParkShade::Metal;
    default: return ParkShade::Concrete;
    }
}

// One piece's meshes at one detail, by (shade, chunk x, chunk z); chunks only cut flats.
using PieceMeshes = std::map<std::tuple<int, int, int>, MeshWriter>;

// Creates an empty writer on first use; one that never gets a triangle finishes as null and is
// skipped by Build. References stay valid while other keys are added, as std::map does not move
// its elements.
MeshWriter& MeshOf(PieceMeshes& meshes, ParkShade shade, int cx = 0, int cz = 0) {
    return meshes[{static_cast<int>(shade), cx, cz}];
}

// A strip of steel down the side from each open edge of a raised riding surface: where a deck, a ramp's
// side or a kicker's lip ends in a drop. Edges shared by two triangles (by position, so creases count as
// shared) are inside the surface.
void AddTrims(const ParkSurface& s, const PanelFrame& frame, MeshWriter& out) {
    using Point = std::array<long long, 3>;
    const auto key = [](glm::vec3 p) {
        // To a tenth of a millimetre: the two sides of a crease are the same point.
        return Point{std::llround(p.x * 1e4f), std::llround(p.y * 1e4f), std::llround(p.z * 1e4f)};
    };
    struct Edge {
        glm::vec3 from, to, face, centre;
        std::pair<Point, Point> id;
    };
    std::vector<Edge> edges;
    std::map<std::pair<Point, Point>, int> uses;
    for (size_t t = 0; t < s.indices.size(); t += 3) {
        const glm::vec3 p[3] = {s.positions[s.indices[t]], s.positions[s.indices[t + 1]],
                                s.positions[s.indices[t + 2]]};
        const glm::vec3 face = glm::cross(p[1] - p[0], p[2] - p[0]);
        for (int k = 0; k < 3; ++k) {
            const Point a = key(p[k]), b = key(p[(k + 1) % 3]);
            // The smaller end goes first, so that two triangles running the same edge in opposite
            // directions count under one id.
            const auto id = a < b ? std::pair{a, b} : std::pair{b, a};
            ++uses[id];
            edges.push_back({p[k], p[(k + 1) % 3], face, (p[0] + p[1] + p[2]) / 3.0f, id});
        }
    }
    const Color color = palette::kTrim;
    for (const Edge& e : edges) {
        // The counts are complete only after the loop above, which is why the edges are collected
        // first and judged here.
        if (uses[e.id] != 1) continue;
        // 0.05 + 0.05 = 0.10 m: a strip hanging 0.05 m from an edge at this height still ends 0.05
        // m up. Both ends must reach it over the world's y = 0 and over the piece's own foot, so
        // an edge that starts lower gets no strip at all.
        const float low = ParkRender::kTrimHeight + kDeckAbove;
        if (std::min(e.from.y, e.to.y) < low || std::min(frame.Local(e.from).y, frame.Local(e.to).y) < low)
            continue;
        const glm::vec3 along = e.to - e.from;
        // Square to the edge and in the triangle's plane; its sign depends on the winding, so the
        // next line turns it away from the triangle's centre.
        glm::vec3 away = glm::cross(along, e.face);
        if (glm::dot(away, 0.5f * (e.from + e.to) - e.centre) < 0.0f) away = -away;
        glm::vec3 outward(away.x, 0.0f, away.z);
        // With the height dropped nothing may be left, as for the level edge of an upright
        // triangle or a triangle of no area; normalizing that would give NaN.
        if (glm::dot(outward, outward) < 1e-12f) continue;
        outward = glm::normalize(outward);
        const glm::vec3 off = outward * ParkRender::kTrimOffset, down(0.0f, -ParkRender::kTrimHeight, 0.0f);
        const uint32_t a = out.Add(e.from + off, outward, color);
        const uint32_t b = out.Add(e.to + off, outward, color);
        const uint32_t c = out.Add(e.to + off + down, outward, color);
        const uint32_t d = out.Add(e.from + off + down, outward, color);
        // This cross product is the facing of a, b, c. For an edge along +x it points to -z, so a
        // strip facing -z takes the first winding and one facing +z the second.
        if (glm::dot(glm::cross(along, down), outward) > 0.0f) {
            out.Triangle(a, b, c);
            out.Triangle(a, c, d);
        } else {
            out.Triangle(a, c, b);
            out.Triangle(a, d, c);
        }
    }
}

void AddPiece(const ParkPiece& piece, int index, const ParkGeometry& geometry, PieceMeshes& meshes) {
    PanelFrame frame;
    // Undoes the piece's yaw, so panels line up with the piece's own axes; a turn about up leaves
    // heights as they are, so local y is the height above the piece's foot.
    frame.toLocal = glm::inverse(AngleAxis(piece.yaw, kUp));
    frame.origin = piece.position;
    const ParkFinish finish = FinishOf(piece);
    const bool flat = IsFlat(piece), bowl = IsBowl(piece);
    const Tones tones = TonesOf(finish, flat);
    for (const ParkSurface& s : geometry.surfaces) {
        if (s.piece != index) continue;
        // Cells are numbered from each piece's own origin, so without a salt every piece would
        // repeat the same pattern of tones. Piece 2 with a material of value 1 gets 2 * 4 + 1 = 9.
        const uint32_t salt = static_cast<uint32_t>(index) * 4u + static_cast<uint32_t>(s.material);
        switch (s.material) {
        case ParkMaterial::Skate:
        case ParkMaterial::Unskatable: {
            const bool side = s.material == ParkMaterial::Unskatable;
            const ParkShade shade = ShadeOf(finish);
            // Left at zero, the surface is drawn whole: metal finishes, concrete sides and
            // concrete bowls. Wood is cut into sheets everywhere, sides included.
            glm::vec2 panels(0.0f);
            if (finish == ParkFinish::Wood)
                panels = {ParkRender::kSheetAcross, ParkRender::kSheetAlong};
            else if (finish == ParkFinish::Concrete && !side && !bowl)
                panels = {ParkRender::kSlab, ParkRender::kSlab};
            const ToneFn tone = [&](glm::vec3 world, glm::vec3 n, glm::vec3 local, float panelTone) {
                // A normal with y above 0.9995 is within about 1.8 degrees of upright, so slopes
                // and all but the flattest ends of curves keep the surface colour.
                const bool deck = !side && n.y > 0.9995f && local.y > kDeckAbove;
                float f = 1.0f + 0.03f * Wave(world) + tones.panelStep * panelTone;
                // Full tone from 1.5 m up, 0.78 of it at the foot; at 0.75 m Foot gives 0.5, so
                // the factor is 0.89.
                if (side) f *= 0.78f + 0.22f * Foot(1.5f, local.y);
                return Scaled(side ? tones.side : (deck ? tones.deck : tones.surface), f);
            };
            // Floor also keeps cells below zero in order: with 2.5 m slabs, cells 0 to 9 fall in
            // chunk 0, cell 10 in chunk 1 and cell -1 in chunk -1. A flat drawn whole lands in
            // chunk 0, 0.
            const MeshFor meshFor = [&](int i, int j) -> MeshWriter& {
                if (!flat) return MeshOf(meshes, shade);
                // A panel's chunk, from its corner: kChunk is a whole number of slabs.
                return MeshOf(
                    meshes, shade,
                    static_cast<int>(std::floor(static_cast<float>(i) * panels.x / ParkRender::kChunk)),
                    static_cast<int>(std::floor(static_cast<float>(j) * panels.y / ParkRender::kChunk)));
            };
            if (panels.x > 0.0f)
                AddPanels(PolygonsOf(s), frame, panels, salt, tone, meshFor);
            else
                AddWhole(s, frame, tone, meshFor(0, 0));
            // Trims share the piece's metal mesh with its copings and posts, so all its steel is
            // one part.
            if (!side && !flat && !bowl) AddTrims(s, frame, MeshOf(meshes, ParkShade::Metal));
            break;
        }
        case ParkMaterial::Metal: {
            const ToneFn tone = [](glm::vec3 world, glm::vec3, glm::vec3, float) {
                return Scaled(palette::kSteel, 1.0f + 0.02f * Wave(world));
            };
            AddWhole(s, frame, tone, MeshOf(meshes, ParkShade::Metal));
            break;
        }
        case ParkMaterial::Crash: {
            // Rail posts and deck railings are steel; cones and bins painted, each its own colour.
            const bool cone = std::holds_alternative<ConePiece>(piece.shape);
            const bool posts = !cone && !std::holds_alternative<BinPiece>(piece.shape);
            const Color color = posts ? palette::kDarkSteel : (cone ? palette::kCone : palette::kBin);
            const ToneFn tone = [&](glm::vec3, glm::vec3, glm::vec3 local, float) {
                return Scaled(color, 0.85f + 0.15f * Foot(0.4f, local.y));
            };
            AddWhole(s, frame, tone, MeshOf(meshes, posts ? ParkShade::Metal : ParkShade::Paint));
            break;
        }
        }
    }
}

size_t TrianglesOf(const ParkGeometry& geometry, size_t piece) {
    size_t count = 0;
    for (const ParkSurface& s : geometry.surfaces)
        if (s.piece == static_cast<int>(piece)) count += s.triangleCount();
    return count;
}

// Whether two builds of one description have the same surfaces, so that their meshes pair up.
bool SameSurfaces(const ParkGeometry& a, const ParkGeometry& b) {
    // Names are compared place by place, so the same surfaces in another order do not match.
    if (a.surfaces.size() != b.surfaces.size()) return false;
    for (size_t i = 0; i < a.surfaces.size(); ++i)
        if (a.surfaces[i].name != b.surfaces[i].name) return false;
    return true;
}

} // namespace

ParkRenderModel ParkRender::Build(const ParkDescription& description, const ParkGeometry& geometry,
                                  const ParkGeometry& coarse) {
    ParkRenderModel model;
    // (The ground round the park is drawn as the surroundings' path and grass, not as a piece.)
    const bool any = std::any_of(geometry.surfaces.begin(), geometry.surfaces.end(),
                                 [](const ParkSurface& s) { return s.piece >= 0 && !s.positions.empty(); });
    model.riddenMin = geometry.riddenMin;
    model.riddenMax = geometry.riddenMax;
    const bool paired = SameSurfaces(geometry, coarse);
    for (size_t i = 0; i < description.pieces.size(); ++i) {
        const ParkPiece& piece = description.pieces[i];
        const std::string label =
            piece.name.empty() ? std::string(PieceTypeName(piece.shape)) + std::to_string(i) : piece.name;
        // The far map is filled only when the coarse build has under four fifths of the piece's
        // triangles, in whole numbers: against 1000, 799 passes (3995 < 4000) and 800 does not.
        PieceMeshes near, far;
        AddPiece(piece, static_cast<int>(i), geometry, near);
        // Flats, banks and ledges have nothing round to cut coarser.
        if (paired && 5 * TrianglesOf(coarse, i) < 4 * TrianglesOf(geometry, i))
            AddPiece(piece, static_cast<int>(i), coarse, far);
        // Lowered after colouring, so tones come from the true heights, and before Finish, so the
        // bounds include the drop. No vertex may be welded after this, since the lookup hashes
        // positions.
        if (IsFlat(piece))
            for (auto& [key, writer] : near)
                for (Vertex& v : writer.mesh().vertices)
                    v.position.y -= kGroundDrop;
        const bool chunked = near.size() > 1 && IsFlat(piece);
        int chunk = 0;
        // The map's order is fixed by its keys, so parts and chunk numbers come out the same on
        // each build; a number is used up only by a mesh that has triangles.
        for (auto& [key, writer] : near) {
            const auto shade = static_cast<ParkShade>(std::get<0>(key));
            MeshPtr mesh = writer.Finish();
            if (!mesh) continue;
            ParkRenderPart part;
            part.name =
                label + " " + kShadeNames[std::get<0>(key)] + (chunked ? " " + std::to_string(chunk++) : "");
            part.shade = shade;
            part.castShadows = !IsFlat(piece); // the ground only receives
            part.levels.push_back({mesh});
            // Tested again for each mesh, because a piece may shrink as a whole while one shade
            // hardly does. A part that fails keeps its single level with no distance limit.
            if (auto other = far.find(key); other != far.end())
                if (MeshPtr coarseMesh = other->second.Finish();
                    coarseMesh && 5 * coarseMesh->triangleCount() < 4 * mesh->triangleCount()) {
                    part.levels.front().maxDistance = kCoarseBeyond;
                    part.levels.push_back({coarseMesh});
                }
            model.parts.push_back(std::move(part));
        }
    }
    // With no piece surface there is no ridden area to stand round, so an empty park stays empty.
    if (any) AddSurroundings(description.surroundings, model.riddenMin, model.riddenMax, model.parts);
    return model;
}

} // namespace kt
