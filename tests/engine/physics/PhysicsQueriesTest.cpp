// Ray casts and overlaps against small known scenes: exact points and normals, the reach of a ray,
// bad input, masks, triggers, creation order, and colliders that code moves between steps.
#include "TestEngine.h"
#include "TestMath.h"

#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace kt {
namespace {

// Stands for a value that cannot be computed with, in an origin, a direction, a ray length and a
// sphere radius; queries given it must find nothing.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Bad input as an origin or a half extent, but valid as a ray length, where it means a ray without
// an end.
constexpr float kInf = std::numeric_limits<float>::infinity();

// A square of two triangles at height y, 2 * half wide, facing up.
MeshCollider* MakePlane(const std::string& name, float y, float half = 10.0f) {
    // The height goes into the vertices while the object keeps its default transform, so a caller
    // can still turn and move the plane through the transform afterwards.
    auto* mesh = GameObject::Create(name)->AddComponent<MeshCollider>();
    // The winding makes both triangles face up: with half = 10 the first has edges (0,0,20) and
    // (20,0,20), whose cross product is (0,400,0). Turning the index order round would flip the
    // normals that the tests compare.
    mesh->SetMesh({{-half, y, -half}, {-half, y, half}, {half, y, half}, {half, y, -half}},
                  {0, 1, 2, 0, 2, 3});
    return mesh;
}

BoxCollider* MakeBox(const std::string& name, glm::vec3 position, glm::vec3 size, int layer = 0) {
    GameObject* object = GameObject::Create(name);
    object->SetLayer(layer);
    object->transform().SetPosition(position);
    auto* box = object->AddComponent<BoxCollider>();
    box->size = size;
    box->OnValidate();
    return box;
}

// Works as MakeBox does, on the default layer: the radius is written to the field first and
// OnValidate is called after it.
SphereCollider* MakeSphere(const std::string& name, glm::vec3 position, float radius) {
    GameObject* object = GameObject::Create(name);
    object->transform().SetPosition(position);
    auto* sphere = object->AddComponent<SphereCollider>();
    sphere->radius = radius;
    sphere->OnValidate();
    return sphere;
}

// Keeps the order and any duplicates of the query's result, so comparing with a list of names
// checks the creation order and that no collider is reported twice, not just which ones were
// found.
std::vector<std::string> Names(const std::vector<Collider*>& colliders) {
    std::vector<std::string> names;
    for (const Collider* c : colliders)
        names.push_back(c->gameObject().name());
    return names;
}

using test::ExpectNear;

// The expected hits come from the plane equation in double precision, independent of the mesh
// code, and are narrowed to float only for the comparison.
TEST(RaycastMesh, PlaneAndBankGiveExactPointAndNormal) {
    const float t = std::tan(20.0f * kDeg2Rad);
    const double bank = 20.0 * std::numbers::pi / 180.0;
    // The bank rises towards +x, so its normal leans towards -x: about (-0.342, 0.940, 0) at 20
    // degrees.
    const glm::dvec3 bankNormal(-std::sin(bank), std::cos(bank), 0.0);
    struct Case {
        const char* name;
        // Any point of the plane would do for the formula below. The transformed case uses the
        // object's position, because the flat mesh passes through its local origin.
        glm::dvec3 pointOnSurface;
        glm::dvec3 normal;
    };
    // The same bank twice: once in the vertices, once as a flat plane on a turned and moved object.
    const Case cases[] = {
        {"plane", {0, 0, 0}, {0, 1, 0}},
        {"bank in vertices", {0, 0, 0}, bankNormal},
        {"bank by transform", {1, 0.5, 2}, bankNormal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case, made before the first object is created, so that one case's
        // ground does not stand in the next one's rays.
        Engine engine(test::Options());
        const std::string name = c.name;
        if (name == "plane") {
            MakePlane("Ground", 0.0f);
        } else if (name == "bank in vertices") {
            auto* mesh = GameObject::Create("Ground")->AddComponent<MeshCollider>();
            mesh->SetMesh({{-5, -5 * t, -5}, {-5, -5 * t, 5}, {5, 5 * t, 5}, {5, 5 * t, -5}},
                          {0, 1, 2, 0, 2, 3});
        } else {
            MeshCollider* mesh = MakePlane("Ground", 0.0f, 5.0f);
            // The mesh is already built when its object moves, and no frame runs before the ray is
            // cast, so the query itself has to see the new pose.
            mesh->transform().SetPositionAndRotation({1, 0.5f, 2}, AngleAxis(20.0f, kForward));
        }
        const glm::dvec3 origins[] = {{0, 3, 0}, {1.5, 4, -2}, {-2.25, 2.5, 3.5}};
        const glm::dvec3 directions[] = {{0, -1, 0}, {0.3, -1, 0.2}, {-0.5, -2, 0}};
        for (const glm::dvec3& o : origins)
            for (const glm::dvec3& d : directions) {
                SCOPED_TRACE(testing::Message() << "origin " << o.x << "," << o.y << "," << o.z
                                                << " direction " << d.x << "," << d.y << "," << d.z);
                const glm::dvec3 unit = glm::normalize(d);
                // Solves normal · (origin + unit * distance - pointOnSurface) = 0 for the
                // distance. From (0,3,0) straight down onto the flat plane that is (0 - 3) / -1 =
                // 3; along (0.3,-1,0.2), of length 1.063, it is 3.189.
                const double distance = glm::dot(c.normal, c.pointOnSurface - o) / glm::dot(c.normal, unit);
                RaycastHit hit;
                // The direction goes in without being normalized, while the expected distance is
                // in metres along the unit vector, so the query must not scale its result or its
                // reach by the direction's length.
                ASSERT_TRUE(
                    Physics::Raycast(glm::vec3(o), glm::vec3(d), hit, 10.0f, LayerMask::Everything()));
                ExpectNear(hit.point, glm::vec3(o + unit * distance), 1e-5f);
                ExpectNear(hit.normal, glm::vec3(c.normal), 1e-5f);
                EXPECT_NEAR(hit.distance, distance, 1e-5);
                EXPECT_EQ(hit.collider->gameObject().name(), "Ground");
                // A hit on a mesh names the triangle it struck; a negative index would mean there
                // is none.
                EXPECT_GE(hit.triangleIndex, 0);
            }
    }
}

TEST(Raycast, ReachesExactlyItsLengthAndNoFurther) {
    struct Case {
        bool meshGround;
        float origin;
        float maxDistance;
        float ground;
        bool hits;
    };
    // An axle at 1 m: the probe starts 0.4 above it and reaches 0.25 below it. Then the same with
    // values that are exact in floating point, so that the surface lies exactly at the ray's end.
    std::vector<Case> cases;
    // The same five rays run against a mesh and a box, so both kinds of collider must agree on
    // where a ray ends.
    for (bool mesh : {true, false}) {
        // The ray ends at 1.4 - 0.65 = 0.75 and the ground is at 0.751, 1 mm within reach; the
        // next case puts it 1 mm beyond.
        cases.push_back({mesh, 1.4f, 0.65f, 1.0f - 0.249f, true});
        cases.push_back({mesh, 1.4f, 0.65f, 1.0f - 0.251f, false});
        cases.push_back({mesh, 1.4f, 0.65f, 1.0f - 0.25f, true});
        // 0.5, 0.75 and -0.25 have exact binary forms, so 0.5 - 0.75 lands on the surface without
        // rounding: the end of the ray counts as part of it. The next case lies 0.1 mm too deep
        // and must miss.
        cases.push_back({mesh, 0.5f, 0.75f, -0.25f, true});
        cases.push_back({mesh, 0.5f, 0.75f, -0.2501f, false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.meshGround ? "mesh" : "box") << " ground at " << c.ground
                                        << " ray from " << c.origin << " reaching " << c.maxDistance);
        Engine engine(test::Options());
        if (c.meshGround)
            MakePlane("Ground", c.ground);
        else
            MakeBox("Ground", {0, c.ground - 0.5f, 0}, {4, 1, 4});
        RaycastHit hit;
        ASSERT_EQ(
            Physics::Raycast({0.1f, c.origin, 0.2f}, {0, -1, 0}, hit, c.maxDistance, LayerMask::Everything()),
            c.hits);
        if (c.hits) {
            EXPECT_NEAR(hit.distance, c.origin - c.ground, 1e-5f);
            EXPECT_NEAR(hit.point.y, c.ground, 1e-5f);
        }
    }
}

// Apart from the fault in its name, a case is a ray from 1 m above the ground with ample reach, so
// finding nothing is due to the bad value and not to an empty path.
TEST(Raycast, BadInputFindsNothingAndEmptiesTheHit) {
    Engine engine(test::Options());
    MakePlane("Ground", 0.0f);
    struct Case {
        const char* name;
        glm::vec3 origin;
        glm::vec3 direction;
        float maxDistance;
    };
    for (const Case& c : {Case{"zero direction", {0, 1, 0}, {0, 0, 0}, 10.0f},
                          Case{"tiny direction", {0, 1, 0}, {0, -1e-7f, 0}, 10.0f},
                          Case{"NaN origin", {kNaN, 1, 0}, {0, -1, 0}, 10.0f},
                          Case{"infinite origin", {0, kInf, 0}, {0, -1, 0}, 10.0f},
                          Case{"NaN direction", {0, 1, 0}, {0, kNaN, 0}, 10.0f},
                          Case{"NaN distance", {0, 1, 0}, {0, -1, 0}, kNaN},
                          Case{"negative distance", {0, 1, 0}, {0, -1, 0}, -1.0f}}) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        // Filled with leftovers of an earlier hit, to prove that a failed cast clears the result
        // instead of leaving it alone. The pointer is not a real collider; it is compared and
        // never followed.
        hit.distance = 7.0f;
        hit.collider = reinterpret_cast<Collider*>(&engine);
        EXPECT_FALSE(Physics::Raycast(c.origin, c.direction, hit, c.maxDistance, LayerMask::Everything()));
        EXPECT_EQ(hit.collider, nullptr);
        EXPECT_EQ(hit.distance, 0.0f);
    }
    // An unbounded ray still hits.
    RaycastHit hit;
    // The direction is 5 long, yet the distance must be 1: lengths are in metres, not in multiples
    // of the direction.
    EXPECT_TRUE(Physics::Raycast({0, 1, 0}, {0, -5, 0}, hit, kInf, LayerMask::Everything()));
    EXPECT_NEAR(hit.distance, 1.0f, 1e-5f);
}

TEST(Raycast, NearestWantedSurfaceAlongTheRay) {
    Engine engine(test::Options());
    const int rider = LayerMask::NameToLayer("Rider");
    // A column of shapes below the ray's origin at y = 10, top surfaces at 9, 8, 7.5, 6, 4 and 0.
    MakeBox("Trigger", {0, 8.5f, 0}, {1, 1, 1})->isTrigger = true;
    MakeBox("RiderBox", {0, 7.5f, 0}, {1, 1, 1}, rider);
    MakeSphere("Sphere", {0, 7, 0}, 0.5f);
    // The height keeps its default, which puts the top 1 above the centre, at 6. The expected
    // distance of 1.2 from y = 7.2 depends on that.
    GameObject* capsuleObject = GameObject::Create("Capsule");
    capsuleObject->transform().SetPosition({0, 5, 0});
    capsuleObject->AddComponent<CapsuleCollider>()->radius = 0.3f;
    MakeBox("Box", {0, 3.5f, 0}, {1, 1, 1});
    MakePlane("Ground", 0.0f);
    // Clears the rider layer's bit from the full mask, leaving the other layers wanted.
    const LayerMask noRider{LayerMask::Everything().value & ~LayerMask::Of(rider).value};
    // Distances are the ray's start minus the top of the expected shape: with triggers ignored, 10
    // - 8 = 2 for RiderBox. A null name means that no hit is expected.
    struct Case {
        const char* name;
        float originY;
        LayerMask mask;
        QueryTriggers triggers;
        const char* expected;
        float distance;
    };
    // A ray that starts inside a shape passes through it. From 7.2 the sphere, spanning 6.5 to
    // 7.5, is skipped and the capsule's top at 6 is hit after 1.2; from 5.5, inside the capsule,
    // the box's top at 4 comes after 1.5.
    for (const Case& c :
         {Case{"triggers wanted", 10, LayerMask::Everything(), QueryTriggers::Collide, "Trigger", 1},
          Case{"triggers ignored", 10, LayerMask::Everything(), QueryTriggers::Ignore, "RiderBox", 2},
          Case{"rider masked out", 10, noRider, QueryTriggers::Ignore, "Sphere", 2.5f},
          Case{"starting inside the sphere", 7.2f, noRider, QueryTriggers::Ignore, "Capsule", 1.2f},
          Case{"starting inside the capsule", 5.5f, noRider, QueryTriggers::Ignore, "Box", 1.5f},
          Case{"starting inside the box", 3.5f, noRider, QueryTriggers::Ignore, "Ground", 3.5f},
          Case{"nothing wanted", 10, LayerMask{}, QueryTriggers::Collide, nullptr, 0}}) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        const bool found = Physics::Raycast({0, c.originY, 0}, {0, -1, 0}, hit, 20.0f, c.mask, c.triggers);
        if (!c.expected) {
            EXPECT_FALSE(found);
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(hit.collider->gameObject().name(), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-5f);
        ExpectNear(hit.normal, {0, 1, 0}, 1e-5f);
    }
}

TEST(Raycast, EqualDistancesGoToTheEarlierMadeCollider) {
    // Two boxes in the same place; the earlier-made one enters the world last, so that the world's
    // own order would pick the other.
    for (bool firstMadeFirst : {true, false}) {
        SCOPED_TRACE(firstMadeFirst);
        Engine engine(test::Options());
        GameObject* early = GameObject::Create("Early");
        // In the second round the object is inactive before it gets its collider, which therefore
        // enters the world at the later SetActive(true), after Late. In the first round that later
        // call changes nothing.
        early->SetActive(firstMadeFirst);
        early->AddComponent<BoxCollider>();
        MakeBox("Late", {0, 0, 0}, {1, 1, 1});
        early->SetActive(true);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 10.0f, LayerMask::Everything()));
        EXPECT_EQ(hit.collider->gameObject().name(), "Early");
    }
}

// Shapes around a query region at the origin, made in an order unrelated to where they are. Each
// "Near" one lies inside the query's bounding box but not in the query itself.
class OverlapScene : public ::testing::Test {
protected:
    // The fixture's engine is a member and so exists before this runs. The creation order here is
    // the order the expected lists follow; moving a line means changing those lists.
    void SetUp() override {
        const int rider = LayerMask::NameToLayer("Rider");
        MakeBox("Far", {10, 0, 0}, {1, 1, 1});
        MakeSphere("CornerNear", {1.4f, 1.4f, 0}, 0.5f);          // 0.566 from the box's edge
        GameObject* capsule = GameObject::Create("RiderCapsule"); // lying along x, 0.1 into the box
        capsule->SetLayer(rider);
        // Also just inside the unit sphere query: the axis passes sqrt(0.5² + 1.3²) = 1.393 from
        // the origin, and less the radius of 0.4 that leaves 0.993, a mere 7 mm of overlap.
        capsule->transform().SetPosition({0, 0.5f, 1.3f});
        auto* c = capsule->AddComponent<CapsuleCollider>();
        c->direction = 0;
        c->radius = 0.4f;
        MakePlane("Ground", -1.0f);                       // exactly touching the box's bottom
        MakeSphere("CornerTouch", {1.3f, 1.3f, 0}, 0.5f); // 0.424 from the box's edge
        MakeBox("Trigger", {0, 0, 0}, {0.5f, 0.5f, 0.5f})->isTrigger = true;
        MakeSphere("DiagonalNear", {0.95f, 0, 0.95f}, 0.1f); // inside the box, 0.34 from the turned one
        BoxCollider* turned = MakeBox("TurnedEdge", {1.6f, 0, 0}, {1, 1, 1}); // its edge 0.107 into the box
        // Turned by 45 degrees, the box reaches half its diagonal, 0.707, towards the origin
        // instead of 0.5, so its edge stands at 1.6 - 0.707 = 0.893. Unturned it would stop at 1.1
        // and touch neither query.
        turned->transform().SetRotation(AngleAxis(45.0f, kUp));
    }
    Engine engine{test::Options()};
};

TEST_F(OverlapScene, BoxAndSphereFindExactlyTheTouchingCollidersInCreationOrder) {
    const LayerMask noRider{LayerMask::Everything().value & ~LayerMask::GetMask({"Rider"}).value};
    // The sphere flag picks the query; the rotation is used by the box alone.
    struct Case {
        const char* name;
        bool sphere;
        glm::quat rotation;
        LayerMask mask;
        QueryTriggers triggers;
        std::vector<std::string> expected;
    };
    const glm::quat identity(1, 0, 0, 0);
    // Turning the box by 45 degrees swaps two results. Its corner now reaches x = 1.414, so
    // CornerNear is only 0.4 above its top and touches, while DiagonalNear lies 1.344 out along a
    // face normal, beyond the face at 1 even with its radius of 0.1.
    const Case cases[] = {
        {"box",
         false,
         identity,
         LayerMask::Everything(),
         QueryTriggers::Ignore,
         {"RiderCapsule", "Ground", "CornerTouch", "DiagonalNear", "TurnedEdge"}},
        {"box with triggers",
         false,
         identity,
         LayerMask::Everything(),
         QueryTriggers::Collide,
         {"RiderCapsule", "Ground", "CornerTouch", "Trigger", "DiagonalNear", "TurnedEdge"}},
        {"box without the rider layer",
         false,
         identity,
         noRider,
         QueryTriggers::Collide,
         {"Ground", "CornerTouch", "Trigger", "DiagonalNear", "TurnedEdge"}},
        {"turned box",
         false,
         AngleAxis(45.0f, kUp),
         LayerMask::Everything(),
         QueryTriggers::Ignore,
         {"CornerNear", "RiderCapsule", "Ground", "CornerTouch", "TurnedEdge"}},
        {"sphere",
         true,
         identity,
         LayerMask::Everything(),
         QueryTriggers::Collide,
         {"RiderCapsule", "Ground", "Trigger", "TurnedEdge"}},
        {"nothing wanted", true, identity, LayerMask{}, QueryTriggers::Collide, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The box takes half extents, so {1, 1, 1} spans -1 to 1 and its bottom meets the ground
        // plane exactly.
        const std::vector<Collider*> found =
            c.sphere ? Physics::OverlapSphere({0, 0, 0}, 1.0f, c.mask, c.triggers)
                     : Physics::OverlapBox({0, 0, 0}, {1, 1, 1}, c.rotation, c.mask, c.triggers);
        EXPECT_EQ(Names(found), c.expected);
    }
}

TEST_F(OverlapScene, NonAllocKeepsTheFirstInCreationOrder) {
    // Starts out null, so that a write past the two-element span shows up in the third slot.
    Collider* buffer[3] = {};
    // Five colliders touch this box, but the count returned is the number written, limited by the
    // span, and not the number found.
    EXPECT_EQ(Physics::OverlapBoxNonAlloc({0, 0, 0}, {1, 1, 1}, std::span(buffer, 2), glm::quat(1, 0, 0, 0),
                                          LayerMask::Everything()),
              2);
    EXPECT_EQ(Names({buffer[0], buffer[1]}), (std::vector<std::string>{"RiderCapsule", "Ground"}));
    EXPECT_EQ(buffer[2], nullptr);
    // The trigger argument is left out and the trigger at the origin is missing from the result,
    // so these queries ignore triggers by default.
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 0}, 1.0f, std::span(buffer), LayerMask::Everything()), 3);
    EXPECT_EQ(Names({buffer[0], buffer[1], buffer[2]}),
              (std::vector<std::string>{"RiderCapsule", "Ground", "TurnedEdge"}));
    // A NaN radius gives a count of zero and an infinite half extent an empty list, although an
    // infinite length is valid for a ray.
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 0}, kNaN, std::span(buffer), LayerMask::Everything()), 0);
    EXPECT_TRUE(
        Physics::OverlapBox({0, 0, 0}, {kInf, 1, 1}, glm::quat(1, 0, 0, 0), LayerMask::Everything()).empty());
}

TEST(Overlap, CodeMovesAndSwitchesStaticCollidersBetweenSteps) {
    Engine engine(test::Options());
    GameObject* holder = GameObject::Create("Holder");
    BoxCollider* box = MakeBox("Crate", {5, 0, 0}, {1, 1, 1});
    box->transform().SetParent(&holder->transform());
    // Lets the collider go through a frame where it was made, so the changes below act on one that
    // has already settled in the world.
    engine.Frame(0.02);
    // A small probe, 0.1 in radius, tells whether the crate covers a point; the points below lie
    // well clear of its faces or inside them.
    auto foundAt = [](glm::vec3 p) {
        return Names(Physics::OverlapSphere(p, 0.1f, LayerMask::Everything()));
    };
    const std::vector<std::string> crate{"Crate"};
    const std::vector<std::string> none;
    EXPECT_EQ(foundAt({5, 0, 0}), crate);

    // No frame runs between a change and the query that must see it.
    box->transform().SetPosition({0, 0, 0});
    // Checking the old place as well as the new one catches a collider that was added again
    // without leaving its former position.
    EXPECT_EQ(foundAt({5, 0, 0}), none);
    EXPECT_EQ(foundAt({0, 0, 0}), crate);
    // Only the parent moves here; the crate has to follow through the hierarchy to y = 3.
    holder->transform().SetPosition({0, 3, 0});
    EXPECT_EQ(foundAt({0, 3, 0}), crate);
    // Four times as wide, the crate reaches 2 from its centre, so the probe at 1.9 is inside.
    box->transform().SetLocalScale({4, 1, 1});
    EXPECT_EQ(foundAt({1.9f, 3, 0}), crate);
    // Size and scale multiply: 0.5 * 4 = 2 wide, reaching 1 from the centre. The probe at 1.9 now
    // misses and the one at 0.9 hits.
    box->size = {0.5f, 1, 1};
    box->OnValidate();
    EXPECT_EQ(foundAt({1.9f, 3, 0}), none);
    EXPECT_EQ(foundAt({0.9f, 3, 0}), crate);
    // Taken off its parent, it no longer follows it, even once the parent is gone.
    box->transform().SetParent(nullptr);
    holder->transform().SetPosition({7, 0, 0});
    EXPECT_EQ(foundAt({0.9f, 3, 0}), crate);
    Destroy(holder);
    engine.Frame(0.02);
    EXPECT_EQ(foundAt({0.9f, 3, 0}), crate);

    // Deactivating the object and disabling the component are separate switches; either must take
    // the crate out of queries at once, and back in when undone.
    box->gameObject().SetActive(false);
    EXPECT_EQ(foundAt({0.9f, 3, 0}), none);
    box->gameObject().SetActive(true);
    EXPECT_EQ(foundAt({0.9f, 3, 0}), crate);
    box->SetEnabled(false);
    EXPECT_EQ(foundAt({0.9f, 3, 0}), none);
    // Switched on again before it is destroyed, so that the empty result at the end comes from the
    // destruction and not from the disabled state.
    box->SetEnabled(true);
    Destroy(&box->gameObject());
    engine.Frame(0.02);
    EXPECT_EQ(foundAt({0.9f, 3, 0}), none);
}

// Among many colliders, each query sees exactly the moves made since the last one: of a collider's own
// transform, of an ancestor shared by several, and of none of the ones it follows.
TEST(Overlap, EachQuerySeesTheMovesMadeSinceTheLastAmongMany) {
    Engine engine(test::Options());
    GameObject* rack = GameObject::Create("Rack");
    std::vector<BoxCollider*> boxes;
    for (int i = 0; i < 20; ++i) {
        BoxCollider* box =
            MakeBox("Box " + std::to_string(i), {2.0f * static_cast<float>(i), 0, 0}, {1, 1, 1});
        if (i % 2 == 0) box->transform().SetParent(&rack->transform());
        boxes.push_back(box);
    }
    GameObject* bystander = GameObject::Create("Bystander"); // moves, followed by nobody
    engine.Frame(0.02);
    auto foundAt = [](glm::vec3 p) {
        return Names(Physics::OverlapSphere(p, 0.1f, LayerMask::Everything()));
    };
    using List = std::vector<std::string>;

    for (int i = 1; i < 20; i += 2) {
        SCOPED_TRACE(i);
        bystander->transform().SetPosition({0, static_cast<float>(i), 0});
        boxes[i]->transform().SetPosition({2.0f * static_cast<float>(i), 5, 0});
        EXPECT_EQ(foundAt({2.0f * static_cast<float>(i), 5, 0}), List{"Box " + std::to_string(i)});
        EXPECT_EQ(foundAt({2.0f * static_cast<float>(i), 0, 0}), List{});
    }
    // The rack carries every even box at once.
    rack->transform().SetPosition({0, 0, 7});
    for (int i = 0; i < 20; i += 2) {
        SCOPED_TRACE(i);
        EXPECT_EQ(foundAt({2.0f * static_cast<float>(i), 0, 7}), List{"Box " + std::to_string(i)});
    }
    // Moved and moved back between two queries: where it stands now.
    boxes[4]->transform().SetLocalPosition({100, 0, 0});
    boxes[4]->transform().SetLocalPosition({8, 0, 0});
    EXPECT_EQ(foundAt({8, 0, 7}), List{"Box 4"});
}

// Fields that code writes without telling the collider are picked up at the next step: a new value
// reshapes it, the same value again changes nothing, and a value that is not a number counts as 0.
TEST(Overlap, FieldsWrittenByCodeArePickedUpAtTheNextStep) {
    Engine engine(test::Options());
    SphereCollider* ball = MakeSphere("Ball", {0, 0, 0}, 0.5f);
    engine.Frame(0.02);
    auto found = [] { return !Physics::OverlapSphere({0.9f, 0, 0}, 0.01f, LayerMask::Everything()).empty(); };
    struct Case {
        float radius;
        bool reaches; // as far as x = 0.9
    };
    for (const Case& c : {Case{1.0f, true}, Case{1.0f, true}, Case{0.5f, false}, Case{kNaN, false},
                          Case{kNaN, false}, Case{-2.0f, true}, Case{0.5f, false}}) {
        SCOPED_TRACE(c.radius);
        ball->radius = c.radius;
        engine.Frame(0.02);
        EXPECT_EQ(found(), c.reaches);
    }
}

// A collider whose object changes layer is found by masks of its new layer from the next query on,
// by overlaps and ray casts alike; a layer outside 0..31 is in no mask.
TEST(Overlap, ALayerChangeIsSeenByTheNextQuery) {
    Engine engine(test::Options());
    const int a = 3, b = 4;
    BoxCollider* box = MakeBox("Crate", {0, 0, 0}, {1, 1, 1}, a);
    engine.Frame(0.02);
    struct Case {
        int layer;
        std::vector<std::string> inA, inB;
    };
    const std::vector<std::string> crate{"Crate"};
    for (const Case& c : {Case{a, crate, {}}, Case{b, {}, crate}, Case{40, {}, {}}, Case{a, crate, {}}}) {
        SCOPED_TRACE(c.layer);
        box->gameObject().SetLayer(c.layer);
        EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 0.1f, LayerMask::Of(a))), c.inA);
        EXPECT_EQ(Names(Physics::OverlapBox({0, 0, 0}, {0.1f, 0.1f, 0.1f}, glm::quat(1, 0, 0, 0),
                                            LayerMask::Of(b))),
                  c.inB);
        RaycastHit hit;
        EXPECT_EQ(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 10.0f, LayerMask::Of(b)), !c.inB.empty());
    }
}

} // namespace
} // namespace kt
