// The drawn park: sound meshes for every shipped park, surfaces on their colliders, surroundings out
// of the ridden area, the "Park" scene within its triangle budget, levels switched by distance, and
// decoration that never reaches the ridden geometry.
#include "game/park/ParkRender.h"
#include "engine/core/Find.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Engine.h"
#include "game/park/Park.h"
#include "game/park/ParkGenerator.h"
#include "game/park/ParkLod.h"

#include <gtest/gtest.h>

#include "game/park/ParkTestWorld.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace kt {
namespace {

using parktest::ContentOptions;
using parktest::kContentDir;
using parktest::kShippedParks;
using parktest::LoadPark;
using parktest::LoadShipped;
using parktest::Mask;

ParkRenderModel BuildModel(const ParkDescription& description) {
    auto fine = ParkGenerator::Build(description);
    auto coarse = ParkGenerator::Build(description, ParkDetail::Coarse());
    EXPECT_TRUE(fine.ok() && coarse.ok());
    if (!fine.ok() || !coarse.ok()) return {};
    return ParkRender::Build(description, fine.value(), coarse.value());
}

bool IsFinite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST(ParkRender, EveryShippedParkGivesSoundIndexedMeshes) {
    for (const char* name : kShippedParks) {
        const ParkRenderModel model = BuildModel(LoadShipped(name));
        ASSERT_FALSE(model.parts.empty()) << name;
        std::set<std::string> names;
        for (const ParkRenderPart& part : model.parts) {
            SCOPED_TRACE(testing::Message() << name << ": " << part.name);
            EXPECT_TRUE(names.insert(part.name).second) << "each part its own name";
            ASSERT_FALSE(part.levels.empty());
            ASSERT_NE(part.levels.front().mesh, nullptr);
            for (size_t level = 0; level < part.levels.size(); ++level) {
                const Mesh* mesh = part.levels[level].mesh.get();
                ASSERT_NE(mesh, nullptr) << "level " << level;
                if (level > 0) {
                    EXPECT_LT(mesh->triangleCount(), part.levels.front().mesh->triangleCount());
                    EXPECT_GT(part.levels[level].maxDistance, part.levels[level - 1].maxDistance);
                }
                ASSERT_FALSE(mesh->indices.empty());
                ASSERT_EQ(mesh->indices.size() % 3, 0u);
                for (const Vertex& v : mesh->vertices) {
                    ASSERT_TRUE(IsFinite(v.position));
                    ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
                }
                for (const uint32_t i : mesh->indices)
                    ASSERT_LT(i, mesh->vertices.size());
                if (part.surroundings) continue; // made by the engine's MeshBuilder
                // The pieces' triangles face the way of their normals, as the back end's culling expects.
                for (size_t t = 0; t < mesh->indices.size(); t += 3) {
                    const Vertex* v[3] = {&mesh->vertices[mesh->indices[t]],
                                          &mesh->vertices[mesh->indices[t + 1]],
                                          &mesh->vertices[mesh->indices[t + 2]]};
                    const glm::vec3 face =
                        glm::cross(v[1]->position - v[0]->position, v[2]->position - v[0]->position);
                    ASSERT_GT(glm::length(face), 0.0f) << "triangle " << t / 3;
                    for (const Vertex* corner : v)
                        ASSERT_GT(glm::dot(face, corner->normal), 0.0f) << "triangle " << t / 3;
                }
            }
        }
    }
}

TEST(ParkRender, SameDescriptionGivesTheSameMeshes) {
    const ParkDescription description = LoadShipped("Park");
    const ParkRenderModel a = BuildModel(description), b = BuildModel(description);
    ASSERT_EQ(a.parts.size(), b.parts.size());
    for (size_t i = 0; i < a.parts.size(); ++i) {
        SCOPED_TRACE(a.parts[i].name);
        EXPECT_EQ(a.parts[i].name, b.parts[i].name);
        ASSERT_EQ(a.parts[i].levels.size(), b.parts[i].levels.size());
        for (size_t l = 0; l < a.parts[i].levels.size(); ++l) {
            const Mesh &x = *a.parts[i].levels[l].mesh, &y = *b.parts[i].levels[l].mesh;
            ASSERT_EQ(x.vertices.size(), y.vertices.size());
            EXPECT_EQ(std::memcmp(x.vertices.data(), y.vertices.data(), x.vertices.size() * sizeof(Vertex)),
                      0);
            EXPECT_EQ(x.indices, y.indices);
        }
    }
}

// Rays onto every drawn surface of a piece: from 2 cm in front of a triangle's centre straight back
// along its normal, the park's colliders (any of its layers) are met where the drawn triangle is, to
// within 3 mm (flats are drawn 2 mm low, ParkRender::kGroundDrop; everything else is exact). Steel parts
// are left out: their pipes are the colliders' own triangles, their edge strips stand off the sides.
TEST(ParkRender, DrawnSurfacesLieOnTheirColliders) {
    for (const char* scene : {"Park", "halfpipe", "bank"}) {
        SCOPED_TRACE(scene);
        Engine engine(ContentOptions());
        Park* park = LoadPark(engine, scene);
        ASSERT_NE(park, nullptr);
        const ParkRenderModel model = BuildModel(LoadShipped(scene));
        // Not the rider's layers: its board stands on the ground.
        const LayerMask parkLayers = LayerMask::Of(LayerMask::NameToLayer("Skate")) |
                                     LayerMask::Of(LayerMask::NameToLayer("Unskatable")) |
                                     LayerMask::Of(LayerMask::NameToLayer("Crash")) |
                                     LayerMask::Of(LayerMask::NameToLayer("GrindSpline"));
        int checked = 0;
        for (const ParkRenderPart& part : model.parts) {
            if (part.surroundings || part.shade == ParkShade::Metal) continue;
            SCOPED_TRACE(part.name);
            const Mesh& mesh = *part.levels.front().mesh;
            // Some 150 triangles spread over each part.
            const size_t count = mesh.triangleCount(), stride = std::max<size_t>(1, count / 150);
            for (size_t t = 0; t < count; t += stride) {
                const glm::vec3 a = mesh.vertices[mesh.indices[3 * t]].position,
                                b = mesh.vertices[mesh.indices[3 * t + 1]].position,
                                c = mesh.vertices[mesh.indices[3 * t + 2]].position;
                const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
                const glm::vec3 centre = (a + b + c) / 3.0f;
                // Another piece may stand over a drawn triangle (the ground under a ramp's foot): go on
                // through what is hit well before the triangle.
                float travelled = 0.0f;
                RaycastHit hit;
                for (int pass = 0; pass < 4; ++pass) {
                    ASSERT_TRUE(
                        Physics::Raycast(centre + (0.02f - travelled) * n, -n, hit, 0.05f, parkLayers))
                        << "triangle " << t << " at " << centre.x << ", " << centre.y << ", " << centre.z;
                    travelled += hit.distance;
                    if (travelled > 0.015f) break;
                    travelled += 1e-4f;
                }
                EXPECT_NEAR(travelled, 0.02f, 0.003f) << "triangle " << t;
                ++checked;
            }
        }
        EXPECT_GT(checked, 100);
    }
}

TEST(ParkRender, SurroundingsStayOutOfTheRiddenArea) {
    // Every vertex of the surroundings lies outside the ridden area's ground plan (on its edge at most).
    for (const char* name : kShippedParks) {
        SCOPED_TRACE(name);
        const ParkRenderModel model = BuildModel(LoadShipped(name));
        int props = 0;
        for (const ParkRenderPart& part : model.parts) {
            if (!part.surroundings) continue;
            ++props;
            for (const ParkRenderLevel& level : part.levels)
                for (const Vertex& v : level.mesh->vertices) {
                    const glm::vec3 p = v.position;
                    const bool inside = p.x > model.riddenMin.x + 1e-4f && p.x < model.riddenMax.x - 1e-4f &&
                                        p.z > model.riddenMin.z + 1e-4f && p.z < model.riddenMax.z - 1e-4f;
                    ASSERT_FALSE(inside) << part.name << " at " << p.x << ", " << p.y << ", " << p.z;
                }
        }
        EXPECT_GE(props, 5) << "ground, path, fence, wall, benches, trees";
    }

    // And under Bullet: no box round a triangle of the surroundings (less a centimetre) touches any
    // collider of the "Park" scene but the ground they stand on.
    Engine engine(ContentOptions());
    Park* park = LoadPark(engine, "Park");
    ASSERT_NE(park, nullptr);
    const ParkRenderModel model = BuildModel(LoadShipped("Park"));
    for (const ParkRenderPart& part : model.parts) {
        if (!part.surroundings) continue;
        SCOPED_TRACE(part.name);
        const Mesh& mesh = *part.levels.front().mesh;
        for (size_t t = 0; t < mesh.indices.size(); t += 3) {
            glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
            for (int k = 0; k < 3; ++k) {
                lo = glm::min(lo, mesh.vertices[mesh.indices[t + k]].position);
                hi = glm::max(hi, mesh.vertices[mesh.indices[t + k]].position);
            }
            const glm::vec3 half = glm::max(0.5f * (hi - lo) - 0.01f, glm::vec3(0.001f));
            for (const Collider* touched :
                 Physics::OverlapBox(0.5f * (lo + hi), half, glm::quat(1, 0, 0, 0), LayerMask::Everything()))
                ASSERT_EQ(touched->gameObject().name(), "surroundings Ground") << "triangle " << t / 3;
        }
    }
}

// The drawn triangles of a loaded scene: the park's parts as drawn from the scene's camera, and every
// part at its nearest level.
struct SceneTriangles {
    size_t drawn = 0, park = 0, nearest = 0;
};

SceneTriangles CountScene(const char* scene) {
    Engine engine(ContentOptions());
    Renderer& renderer = engine.Service<Renderer>();
    Park* park = LoadPark(engine, scene);
    SceneTriangles out;
    if (!park || !park->renderRoot()) return out;
    engine.Frame(0.02); // a frame with the level of detail picked from the camera
    for (const DrawItem& item : renderer.lastFrame().items)
        out.drawn += item.mesh->triangleCount();
    std::set<const Mesh*> parkMeshes;
    for (Transform* child : park->renderRoot()->children())
        if (const MeshRenderer* r = child->gameObject().GetComponent<MeshRenderer>(); r && r->mesh)
            out.park += r->mesh->triangleCount();
    out.nearest = BuildModel(LoadShipped(scene)).triangleCount();
    return out;
}

TEST(ParkRender, SceneTrianglesStayWithinTheBudget) {
    // Mesa's software rasteriser is bound by vertices; the "Park" scene should draw about 40,000
    // triangles at most, rider and all, even with every part at its nearest level.
    for (const char* scene : kShippedParks) {
        const SceneTriangles t = CountScene(scene);
        std::printf("[ scene    ] %-8s drawn %6zu (park %6zu), park at nearest level %6zu\n", scene, t.drawn,
                    t.park, t.nearest);
        SCOPED_TRACE(scene);
        EXPECT_GT(t.park, 0u);
        EXPECT_LE(t.park, t.drawn);
        EXPECT_LE(t.park, t.nearest);
        EXPECT_LE(t.nearest, 36000u);
        EXPECT_LE(t.drawn, 40000u);
    }
}

TEST(ParkLod, LevelFollowsTheDistanceAndComesBackATenthCloser) {
    const std::vector<ParkRenderLevel> levels = {{nullptr, 30.0f}, {nullptr, 80.0f}, {nullptr}};
    struct Case {
        float distance;
        int current, expected;
    };
    for (const Case& c :
         {Case{0.0f, 0, 0}, Case{29.9f, 0, 0}, Case{30.1f, 0, 1}, Case{500.0f, 0, 2}, Case{28.0f, 1, 1},
          Case{26.9f, 1, 0}, Case{75.0f, 2, 2}, Case{71.0f, 2, 1}, Case{10.0f, 2, 0}, Case{85.0f, 1, 2}}) {
        SCOPED_TRACE(testing::Message() << c.distance << " m from level " << c.current);
        EXPECT_EQ(ParkLod::LevelFor(levels, c.distance, c.current), c.expected);
    }
}

TEST(ParkLod, FarCameraDrawsCoarseMeshesOfTheSameParts) {
    Engine engine(ContentOptions());
    Park* park = LoadPark(engine, "Park");
    ASSERT_NE(park, nullptr);
    ASSERT_NE(park->renderRoot(), nullptr);
    auto* lod = park->renderRoot()->gameObject().GetComponent<ParkLod>();
    ASSERT_NE(lod, nullptr);
    const auto total = [&] {
        size_t n = 0;
        for (Transform* child : park->renderRoot()->children())
            if (const MeshRenderer* r = child->gameObject().GetComponent<MeshRenderer>(); r && r->mesh)
                n += r->mesh->triangleCount();
        return n;
    };
    const MeshRenderer* bowl =
        park->renderRoot()->Find("bowl Concrete")->gameObject().GetComponent<MeshRenderer>();
    ASSERT_NE(bowl, nullptr);
    // Start from far away, so that the levels in the bowl come from the same side of every switch
    // distance each time (whatever the scene's camera chose at load).
    lod->UpdateFrom({0.0f, 300.0f, 0.0f});
    lod->UpdateFrom({-5.0f, 2.0f, 28.0f}); // in the bowl
    const size_t near = total();
    EXPECT_EQ(lod->LevelOf(bowl), 0);
    lod->UpdateFrom({0.0f, 300.0f, 0.0f}); // high above the park
    EXPECT_EQ(lod->LevelOf(bowl), 1);
    EXPECT_LT(total(), near * 9 / 10);
    lod->UpdateFrom({-5.0f, 2.0f, 28.0f});
    EXPECT_EQ(lod->LevelOf(bowl), 0);
    EXPECT_EQ(total(), near);
}

TEST(ParkRender, DecorationChangesTheLookAndNeverTheRiddenGeometry) {
    const ParkDescription plain = LoadShipped("halfpipe");
    ParkDescription dressed = plain;
    dressed.pieces[1].finish = ParkFinish::Concrete;
    dressed.surroundings = {ParkSurroundings::Ground::Asphalt, false, false, 0, 3};

    const auto a = ParkGenerator::Build(plain), b = ParkGenerator::Build(dressed);
    ASSERT_TRUE(a.ok() && b.ok());
    ASSERT_EQ(a.value().surfaces.size(), b.value().surfaces.size());
    for (size_t i = 0; i < a.value().surfaces.size(); ++i) {
        const ParkSurface &x = a.value().surfaces[i], &y = b.value().surfaces[i];
        EXPECT_EQ(x.positions.size(), y.positions.size());
        EXPECT_EQ(std::memcmp(x.positions.data(), y.positions.data(), x.positions.size() * sizeof(glm::vec3)),
                  0);
        EXPECT_EQ(x.indices, y.indices);
    }

    // The parts' names less the number of a chunk or a side: "Trees 2" is "Trees".
    const auto names = [](const ParkRenderModel& m) {
        std::set<std::string> out;
        for (const ParkRenderPart& p : m.parts) {
            const size_t space = p.name.find_last_of(' ');
            const bool numbered = space != std::string::npos &&
                                  p.name.find_first_not_of("0123456789", space + 1) == std::string::npos;
            out.insert(numbered ? p.name.substr(0, space) : p.name);
        }
        return out;
    };
    const ParkRenderModel lookPlain = BuildModel(plain), lookDressed = BuildModel(dressed);
    EXPECT_EQ(names(lookPlain),
              (std::set<std::string>{"ground Concrete", "halfpipe Wood", "halfpipe Metal", "Path", "Ground",
                                     "Fence", "Wall", "Benches", "Trees"}));
    EXPECT_EQ(names(lookDressed), (std::set<std::string>{"ground Concrete", "halfpipe Concrete",
                                                         "halfpipe Metal", "Path", "Ground", "Trees"}));
    for (const ParkRenderPart& p : lookDressed.parts)
        if (p.name.rfind("Ground", 0) == 0) {
            EXPECT_EQ(p.shade, ParkShade::Concrete) << "asphalt";
        }
}

} // namespace
} // namespace kt
