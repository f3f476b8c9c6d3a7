// The generator's geometry: the same bytes for the same description, triangles that face their normals,
// pieces placed by their position and yaw, edges that follow bends, and the shipped scenes as a whole.
#include "game/park/ParkGenerator.h"
#include "TestMath.h"
#include "engine/core/Find.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"
#include "engine/spline/Spline.h"
#include "game/park/Park.h"

#include <gtest/gtest.h>

#include "game/park/ParkTestWorld.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace kt {
namespace {

using parktest::ContentOptions;
using parktest::kContentDir;
using parktest::kShippedParks;
using parktest::LoadPark;
using parktest::LoadShipped;
using parktest::Mask;

template <class T> bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

using test::ExpectNear;

TEST(ParkGenerator, SameDescriptionGivesTheSameBytesAndObjects) {
    const ParkDescription description = LoadShipped("Park");
    auto first = ParkGenerator::Build(description), second = ParkGenerator::Build(description);
    ASSERT_TRUE(first.ok() && second.ok());
    const ParkGeometry& a = first.value();
    const ParkGeometry& b = second.value();
    ASSERT_EQ(a.surfaces.size(), b.surfaces.size());
    for (size_t i = 0; i < a.surfaces.size(); ++i) {
        SCOPED_TRACE(a.surfaces[i].name);
        EXPECT_EQ(a.surfaces[i].name, b.surfaces[i].name);
        EXPECT_TRUE(SameBytes(a.surfaces[i].positions, b.surfaces[i].positions));
        EXPECT_TRUE(SameBytes(a.surfaces[i].normals, b.surfaces[i].normals));
        EXPECT_TRUE(SameBytes(a.surfaces[i].indices, b.surfaces[i].indices));
    }
    ASSERT_EQ(a.edges.size(), b.edges.size());
    for (size_t i = 0; i < a.edges.size(); ++i)
        EXPECT_TRUE(SameBytes(a.edges[i].points, b.edges[i].points));

    // Two engines loading the scene make the same children, in the same order, with the same meshes.
    struct Child {
        std::string name;
        int layer;
        std::vector<glm::vec3> vertices;
    };
    std::vector<Child> runs[2];
    for (std::vector<Child>& run : runs) {
        Engine engine(ContentOptions());
        Park* park = LoadPark(engine, "Park");
        ASSERT_NE(park, nullptr);
        for (Transform* child : park->transform().children()) {
            if (child == park->renderRoot()) continue; // drawn only: ParkRenderTest
            const MeshCollider* mesh = child->gameObject().GetComponent<MeshCollider>();
            run.push_back(
                {child->gameObject().name(), child->gameObject().layer(),
                 mesh && mesh->sharedMesh() ? mesh->sharedMesh()->vertices() : std::vector<glm::vec3>{}});
        }
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    ASSERT_EQ(runs[0].size(), a.surfaces.size() + 2); // a surface or edge each, the start and the net
    for (size_t i = 0; i < runs[0].size(); ++i) {
        SCOPED_TRACE(runs[0][i].name);
        EXPECT_EQ(runs[0][i].name, runs[1][i].name);
        EXPECT_EQ(runs[0][i].layer, runs[1][i].layer);
        EXPECT_TRUE(SameBytes(runs[0][i].vertices, runs[1][i].vertices));
    }
}

TEST(ParkGenerator, TrianglesFaceTheirUnitNormals) {
    for (const char* name : kShippedParks) {
        auto built = ParkGenerator::Build(LoadShipped(name));
        ASSERT_TRUE(built.ok()) << name;
        for (const ParkSurface& s : built.value().surfaces) {
            SCOPED_TRACE(testing::Message() << name << ": " << s.name);
            ASSERT_EQ(s.positions.size(), s.normals.size());
            ASSERT_FALSE(s.indices.empty());
            ASSERT_EQ(s.indices.size() % 3, 0u);
            for (const glm::vec3& n : s.normals)
                ASSERT_NEAR(glm::length(n), 1.0f, 1e-5f);
            for (size_t t = 0; t < s.indices.size(); t += 3) {
                const uint32_t i[3] = {s.indices[t], s.indices[t + 1], s.indices[t + 2]};
                ASSERT_LT(std::max({i[0], i[1], i[2]}), s.positions.size());
                const glm::vec3 face =
                    glm::cross(s.positions[i[1]] - s.positions[i[0]], s.positions[i[2]] - s.positions[i[0]]);
                ASSERT_GT(glm::length(face), 0.0f);
                for (const uint32_t v : i)
                    ASSERT_GT(glm::dot(face, s.normals[v]), 0.0f) << "triangle " << t / 3;
                // Nothing skateable faces down.
                if (s.material == ParkMaterial::Skate) {
                    ASSERT_GE(glm::normalize(face).y, 0.0f);
                }
            }
        }
    }
}

TEST(ParkGenerator, PiecesArePlacedByPositionAndYawAndEdgesFollowBends) {
    ParkDescription park;
    // A quarter pipe turned to rise towards +x, a rail bending 90 degrees to the right round a 2 m
    // radius, and a ledge with its left edge only.
    const float quarter = 0.5f * std::numbers::pi_v<float> * 2.0f;
    park.pieces.push_back({"qp", {5, 0, 2}, 90.0f, QuarterPipePiece{2.0f, 2.0f, 4.0f, 1.0f}});
    park.pieces.push_back({"bend", {0, 0, -10}, 0.0f, RailPiece{0.5f, quarter, 90.0f}});
    park.pieces.push_back(
        {"ledge", {0, 0, 10}, 180.0f, LedgePiece{3.0f, 0.4f, 0.5f, LedgePiece::Edges::Left}});
    park.start = ParkStart{};
    park.start->piece = 0;
    auto built = ParkGenerator::Build(park);
    ASSERT_TRUE(built.ok()) << built.error().message;
    const ParkGeometry& g = built.value();
    ASSERT_EQ(g.edges.size(), 3u);

    // The quarter pipe's lip is a radius towards +x from its foot; the start faces back over it (-x).
    const ParkGrindEdge& coping = g.edges[0];
    EXPECT_EQ(coping.name, "qp Coping");
    EXPECT_EQ(coping.type, GrindSpline::SplineType::Coping);
    ExpectNear(coping.points.front(), {7.0f, 2.02f, 4.0f}, 1e-5f);
    ExpectNear(coping.points.back(), {7.0f, 2.02f, 0.0f}, 1e-5f);
    ExpectNear(g.startPosition, {7.3f, 2.0f, 2.0f}, 1e-5f);
    ExpectNear(AngleAxis(g.startYaw, kUp) * kForward, -kRight, 1e-5f);

    // The bent rail: every point on the circle about (2, y, -10), its top at the rail's height,
    // ending heading +x; a point every 6 degrees or less.
    const ParkGrindEdge& rail = g.edges[1];
    EXPECT_EQ(rail.type, GrindSpline::SplineType::Rail);
    EXPECT_GE(rail.points.size(), 16u);
    for (const glm::vec3& p : rail.points) {
        EXPECT_NEAR(glm::distance(glm::vec2(p.x, p.z), glm::vec2(2.0f, -10.0f)), 2.0f, 1e-4f);
        EXPECT_NEAR(p.y, 0.5f, 1e-6f);
    }
    ExpectNear(rail.points.front(), {0.0f, 0.5f, -10.0f}, 1e-5f);
    ExpectNear(rail.points.back(), {2.0f, 0.5f, -8.0f}, 1e-4f);

    // The ledge turned round: it runs towards -z from its origin, and its left (-x in its own frame)
    // edge is on the world's +x side.
    const ParkGrindEdge& edge = g.edges[2];
    EXPECT_EQ(edge.name, "ledge Edge Left");
    EXPECT_EQ(edge.type, GrindSpline::SplineType::Rail);
    ExpectNear(edge.points.front(), {0.2f, 0.52f, 10.0f}, 1e-5f);
    ExpectNear(edge.points.back(), {0.2f, 0.52f, 7.0f}, 1e-5f);
}

// A spine rises from its foot, runs level over its narrow top and falls to a second foot; each edge
// of the top has a coping leaning towards its own side, and nothing on the top is in the way: a rider
// crosses from one side to the other.
TEST(ParkGenerator, SpineRisesAndFallsWithACopingOnEachEdgeAndNoRailing) {
    constexpr float kR = 2.0f, kH = 1.6f, kW = 4.0f, kTop = 0.4f;
    const float lip = std::sqrt(kR * kR - (kR - kH) * (kR - kH));
    ParkDescription park;
    park.pieces.push_back({"spine", {0, 0, 0}, 0.0f, SpinePiece{kR, kH, kW, kTop}});
    auto built = ParkGenerator::Build(park);
    ASSERT_TRUE(built.ok()) << built.error().message;
    const ParkGeometry& g = built.value();

    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const ParkSurface& s : g.surfaces) {
        if (s.piece != 0) continue;
        EXPECT_NE(s.material, ParkMaterial::Crash) << "no railing on a spine: " << s.name;
        if (s.material != ParkMaterial::Skate) continue;
        for (const glm::vec3& p : s.positions) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
            // On one of the two arcs (centres at the feet, a radius up) or on the top.
            const bool top = p.z >= lip - 1e-4f && p.z <= lip + kTop + 1e-4f;
            const float z = p.z < lip ? p.z : 2.0f * lip + kTop - p.z;
            if (!top)
                EXPECT_NEAR(glm::distance(glm::vec2(z, p.y), glm::vec2(0.0f, kR)), kR, 1e-4f) << p.z;
            else
                EXPECT_NEAR(p.y, kH, 1e-5f);
        }
    }
    EXPECT_NEAR(lo.z, 0.0f, 1e-5f);
    EXPECT_NEAR(hi.z, 2.0f * lip + kTop, 1e-4f);
    EXPECT_NEAR(hi.y, kH, 1e-5f);

    ASSERT_EQ(g.edges.size(), 2u);
    for (const auto& [edge, z, side] :
         {std::tuple{&g.edges[0], lip, -1.0f}, {&g.edges[1], lip + kTop, 1.0f}}) {
        SCOPED_TRACE(edge->name);
        EXPECT_EQ(edge->type, GrindSpline::SplineType::Coping);
        ExpectNear(edge->points.front(), {-0.5f * kW, kH + ParkGenerator::kCopingRise, z}, 1e-4f);
        ExpectNear(edge->points.back(), {0.5f * kW, kH + ParkGenerator::kCopingRise, z}, 1e-4f);
        ASSERT_FALSE(edge->ups.empty());
        EXPECT_GT(edge->ups.front().z * side, 0.0f) << "leans towards its own ramp";
    }
    EXPECT_EQ(g.edges[0].name, "spine Coping Near");
    EXPECT_EQ(g.edges[1].name, "spine Coping Far");
}

// A hip: two transitions turned 90 degrees apart, each kept to its side of the ridge (x = 0), where
// both stand at the same height; their copings run from the far sides to the ridge's top and lean
// towards their own ramps.
TEST(ParkGenerator, HipRampsMeetAtTheRidgeAndTheirCopingsAtItsTop) {
    constexpr float kR = 2.0f, kH = 1.2f, kW = 5.0f, kDeck = 1.0f;
    const float lip = std::sqrt(kR * kR - (kR - kH) * (kR - kH));
    ParkDescription park;
    park.pieces.push_back({"hip", {0, 0, 0}, 0.0f, HipPiece{kR, kH, kW, kDeck, 90.0f}});
    auto built = ParkGenerator::Build(park);
    ASSERT_TRUE(built.ok()) << built.error().message;
    const ParkGeometry& g = built.value();
    const float h = std::sqrt(0.5f);
    int onRidge = 0;
    for (const ParkSurface& surface : g.surfaces) {
        if (surface.piece != 0 || surface.material != ParkMaterial::Skate) continue;
        for (const glm::vec3& p : surface.positions) {
            // Along the ramp on p's side of the ridge (the right ramp heads (h, 0, h), the left (-h, 0, h)).
            const float s = p.x < 0.0f ? h * (p.x + p.z) : h * (p.z - p.x);
            const float expected = s >= lip ? kH : kR - std::sqrt(std::max(0.0f, kR * kR - s * s));
            EXPECT_NEAR(p.y, expected, 1e-3f) << p.x << ", " << p.z;
            if (std::abs(p.x) < 1e-4f) ++onRidge;
        }
    }
    EXPECT_GT(onRidge, 10); // both ramps reach the ridge at every step of their profile

    ASSERT_EQ(g.edges.size(), 2u);
    const glm::vec3 apex(0.0f, kH + ParkGenerator::kCopingRise, lip / h);
    for (const ParkGrindEdge& edge : g.edges) {
        SCOPED_TRACE(edge.name);
        ExpectNear(edge.points.back(), apex, 1e-4f);
        const float side = edge.name == "hip Coping Right" ? -1.0f : 1.0f; // the far end's side of x
        EXPECT_NEAR(edge.points.front().x * side, (kW - lip) * h, 1e-4f);
        ASSERT_FALSE(edge.ups.empty());
        // The ramp below the coping lies towards the ridge's foot (-z) and the coping's own side.
        EXPECT_LT(edge.ups.front().z, 0.0f);
        EXPECT_GT(edge.ups.front().x * side, 0.0f);
    }
}

// A kidney: two bowls alike, merged at the plane between their axes, each surface point on the bowl of
// its own side; one closed coping round both lips, crossing from one lobe to the other at the waist.
TEST(ParkGenerator, KidneyLobesMeetAtTheWaistUnderOneClosedCoping) {
    constexpr float kFloor = 2.0f, kR = 2.2f, kH = 1.6f, kDeck = 1.0f, kSpacing = 4.0f;
    const float lipRadius = kFloor + std::sqrt(kR * kR - (kR - kH) * (kR - kH));
    ParkDescription park;
    park.pieces.push_back({"kidney", {0, 0, 0}, 0.0f, KidneyPiece{kFloor, kR, kH, kDeck, kSpacing}});
    auto built = ParkGenerator::Build(park);
    ASSERT_TRUE(built.ok()) << built.error().message;
    const ParkGeometry& g = built.value();
    // The distance from the axis of the lobe on p's side.
    const auto fromAxis = [&](glm::vec3 p) {
        return glm::length(glm::vec2(p.x - std::copysign(0.5f * kSpacing, p.x), p.z));
    };
    for (const ParkSurface& surface : g.surfaces) {
        if (surface.piece != 0 || surface.material != ParkMaterial::Skate) continue;
        for (const glm::vec3& p : surface.positions) {
            // Points cut at the waist lie on the lobes' triangles, which are chords of the round.
            const float tolerance = std::abs(p.x) < 1e-5f ? 0.01f : 2e-3f;
            const float r = fromAxis(p) - kFloor;
            if (r <= 0.0f || p.y >= kH - 1e-4f) {
                EXPECT_NEAR(p.y, r <= 0.0f ? 0.0f : kH, tolerance) << p.x << ", " << p.z;
            } else { // on the transition: a radius from the centre of its arc
                EXPECT_NEAR(glm::distance(glm::vec2(r, p.y), glm::vec2(0.0f, kR)), kR, tolerance)
                    << p.x << ", " << p.z;
            }
        }
    }
    ASSERT_EQ(g.edges.size(), 1u);
    const ParkGrindEdge& coping = g.edges[0];
    EXPECT_TRUE(coping.closed);
    ASSERT_EQ(coping.ups.size(), coping.points.size());
    int waist = 0;
    for (size_t k = 0; k < coping.points.size(); ++k) {
        const glm::vec3 p = coping.points[k];
        EXPECT_NEAR(p.y, kH + ParkGenerator::kCopingRise, 1e-5f);
        EXPECT_NEAR(Angle(coping.ups[k], kUp), ParkGenerator::kCopingLean, 0.01f);
        if (std::abs(p.x) < 1e-5f) {
            ++waist;
            EXPECT_NEAR(std::abs(p.z), std::sqrt(lipRadius * lipRadius - 0.25f * kSpacing * kSpacing), 0.02f);
        } else {
            EXPECT_NEAR(fromAxis(p), lipRadius, 1e-3f);
        }
        // Round the lips in one sense: no step doubles back.
        const glm::vec3 next = coping.points[(k + 1) % coping.points.size()];
        EXPECT_GT(glm::distance(p, next), 0.05f);
    }
    EXPECT_EQ(waist, 2);
}

TEST(ParkScenes, EachLoadsCleanWithACameraAndAStartOnTheGround) {
    for (const char* name : kShippedParks) {
        SCOPED_TRACE(name);
        Engine engine(ContentOptions());
        engine.settings().SetInt("TutKeyboard", 1); // the tutorial's lines are not the park's
        ScopedLogCapture log;
        Park* park = LoadPark(engine, name);
        ASSERT_NE(park, nullptr);
        EXPECT_TRUE(log.entries().empty()) << log.entries().front().text;
        EXPECT_TRUE(park->isBuilt());
        EXPECT_NE(Camera::main(), nullptr);
        // Small enough to draw and to build the collision trees quickly.
        EXPECT_LT(park->geometry().triangleCount(), 20000u);
        const Transform* start = park->riderStart();
        ASSERT_NE(start, nullptr);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(start->position() + kUp, -kUp, hit, 2.0f, Mask("Skate")));
        EXPECT_NEAR(hit.point.y, start->position().y, 1e-4f);
        ExpectNear(start->up(), kUp, 1e-5f);
    }
}

} // namespace
} // namespace kt
