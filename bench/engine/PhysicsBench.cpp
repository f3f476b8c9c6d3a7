// The physics queries on a park-sized scene: a bumpy 100 x 100 m height field of 20,000 triangles
// with 50 static boxes on it. Each query of ours runs against Bullet's own call for the same question
// on the same geometry, in the same run:
//   ray 2 m down onto the ground              Physics::Raycast    vs  btCollisionWorld::rayTest
//   0.5 m box sunk 0.2 m / touching / clear   Physics::OverlapBox vs  btCollisionWorld::contactTest
//   0.5 m-radius sphere sunk 0.2 m            Physics::OverlapSphere vs contactTest
// Ours include picking up moved transforms, which every query does; BM_PhysicsSyncTransforms shows
// that cost alone for 50 and 1,000 static colliders. Building the scene is outside the timed loops.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/TriangleMesh.h"
#include "engine/runtime/Engine.h"

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

// Times the engine's scene queries and Bullet's over one shared set of geometry and one list of
// query points. The first benchmark to ask for the park builds it: mesh and crates go into an
// engine world, ground points are sampled by ray, and the same mesh and crate poses are then
// copied into a plain Bullet world. Paired benchmarks step through the samples in the same order
// and report a hit or touch rate, so a pair whose rates differ is not answering the same question.
// The transform-sync and mesh-build benchmarks make their own data.
constexpr int kQuads = 100;      // per side: 2 * 100 * 100 = 20,000 triangles
constexpr float kSpacing = 1.0f; // m
constexpr int kBoxes = 50;
constexpr int kSamples = 256; // query places, cycled through

float Height(float x, float z) {
    return 0.6f * std::sin(0.35f * x) * std::cos(0.25f * z) + 0.3f * std::sin(0.9f * x + 0.4f * z);
}

struct Mesh {
    std::vector<glm::vec3> vertices;
    std::vector<uint32_t> indices;
};

// Lays out 101 x 101 = 10,201 vertices centred on the origin, x and z running from -50 to 50 m,
// then joins them into two triangles per quad. Neighbouring triangles share vertices, so the index
// order has to match the order in which they were pushed: j runs fastest.
Mesh HeightField() {
    Mesh m;
    for (int i = 0; i <= kQuads; ++i)
        for (int j = 0; j <= kQuads; ++j) {
            const float x = (i - kQuads / 2) * kSpacing;
            const float z = (j - kQuads / 2) * kSpacing;
            m.vertices.push_back({x, Height(x, z), z});
        }
    // Row i starts at i * 101: at(1, 0) is 101 and at(2, 3) is 205. The row length is kQuads + 1
    // because a row of 100 quads has 101 corners.
    const auto at = [](int i, int j) { return static_cast<uint32_t>(i * (kQuads + 1) + j); };
    for (int i = 0; i < kQuads; ++i)
        for (int j = 0; j < kQuads; ++j) {
            // Both triangles share the diagonal from (i, j) to (i + 1, j + 1) and are wound so
            // that the cross product of the two edges leaving (i, j) points up (+y).
            m.indices.insert(m.indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1)});
            m.indices.insert(m.indices.end(), {at(i, j), at(i + 1, j + 1), at(i + 1, j)});
        }
    return m;
}

struct Box {
    glm::vec3 position;
    float yawDegrees;
};

// The same geometry in a plain Bullet collision world.
struct BulletScene {
    // Copies the mesh first, because the vertex array made from it holds pointers into the vectors
    // and does not copy the numbers; mesh_ must therefore not be resized once the shape is built.
    explicit BulletScene(const Mesh& mesh, const std::vector<Box>& boxes) : mesh_(mesh) {
        // The two strides of 12 bytes are three 4-byte indices per triangle and three 4-byte
        // floats per vertex. The casts rely on glm::vec3 being tightly packed and on btScalar
        // being float.
        array = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(mesh_.indices.size() / 3), reinterpret_cast<int*>(mesh_.indices.data()), 12,
            static_cast<int>(mesh_.vertices.size()), reinterpret_cast<btScalar*>(mesh_.vertices.data()), 12);
        ground = std::make_unique<btBvhTriangleMeshShape>(array.get(), true);
        groundObject.setCollisionShape(ground.get());
        world.addCollisionObject(&groundObject);
        // Bullet takes half extents, so 0.5 makes a 1 m cube. One shape serves all the crates;
        // what differs is the transform of their collision objects.
        boxShape = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
        for (const Box& b : boxes) {
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(boxShape.get());
            object->setWorldTransform(
                btTransform(btQuaternion(btVector3(0, 1, 0), b.yawDegrees * kt::kDeg2Rad),
                            btVector3(b.position.x, b.position.y, b.position.z)));
            world.addCollisionObject(object.get());
            boxObjects.push_back(std::move(object));
        }
        world.updateAabbs();
        queryBox = std::make_unique<btBoxShape>(btVector3(0.25f, 0.25f, 0.25f));
        querySphere = std::make_unique<btSphereShape>(0.5f);
        queryObject.setCollisionShape(queryBox.get());
    }

    Mesh mesh_;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> ground;
    btCollisionObject groundObject;
    std::unique_ptr<btBoxShape> boxShape;
    std::vector<std::unique_ptr<btCollisionObject>> boxObjects;
    std::unique_ptr<btBoxShape> queryBox;
    std::unique_ptr<btSphereShape> querySphere;
    // Stays out of the world: contactTest takes it as an argument, and the benchmarks set its
    // shape and position before asking. The box and sphere benchmarks share it, so each has to set
    // its own shape first.
    btCollisionObject queryObject;
};

struct Park {
    Park() {
        kt::EngineOptions options;
        options.inMemorySettings = true;
        engine = std::make_unique<kt::Engine>(options);
        const Mesh mesh = HeightField();
        kt::GameObject::Create("Park")->AddComponent<kt::MeshCollider>()->SetMesh(mesh.vertices,
                                                                                  mesh.indices);

        // A fixed seed gives the same park from run to run. Crates and samples draw from the one
        // generator, so changing kBoxes also moves the samples.
        std::mt19937 random(7);
        // 0.45 of the 100 m side keeps places within 45 m of the centre on both axes, 5 m clear of
        // the mesh's edge, so that the downward ray has ground under it.
        std::uniform_real_distribution<float> across(-0.45f * kQuads * kSpacing, 0.45f * kQuads * kSpacing);
        std::uniform_real_distribution<float> yaw(0.0f, 90.0f);
        std::vector<Box> boxes;
        for (int i = 0; i < kBoxes; ++i) {
            const float x = across(random), z = across(random);
            // The half-metre lift puts the bottom face of the 1 m crate at the surface height
            // found under its centre.
            boxes.push_back({{x, SurfaceAt(x, z) + 0.5f, z}, yaw(random)});
            kt::GameObject* crate = kt::GameObject::Create("Crate");
            crate->transform().SetPositionAndRotation(boxes.back().position,
                                                      kt::AngleAxis(boxes.back().yawDegrees, kt::kUp));
            crate->AddComponent<kt::BoxCollider>();
        }
        for (int i = 0; i < kSamples; ++i) {
            const float x = across(random), z = across(random);
            samples.push_back({x, SurfaceAt(x, z), z});
        }
        engine->Frame(0.02); // the first step settles everything
        bullet = std::make_unique<BulletScene>(mesh, boxes);
    }

    // The mesh's surface below (x, z), by a ray (outside the timed loops).
    static float SurfaceAt(float x, float z) {
        // Starts at y = 10 and reaches down to y = -10, while the height field stays within 0.6 +
        // 0.3 = 0.9 m of zero. The mask takes in every layer, so whatever is hit first from above
        // gives the height.
        kt::RaycastHit hit;
        kt::Physics::Raycast({x, 10.0f, z}, {0, -1, 0}, hit, 20.0f, kt::LayerMask::Everything());
        return hit.point.y;
    }

    std::unique_ptr<kt::Engine> engine;
    std::vector<glm::vec3> samples; // points on the ground
    std::unique_ptr<BulletScene> bullet;
};

// Built on first use, so the cost falls in the untimed part of whichever benchmark runs first;
// later ones share the engine, the samples and the Bullet world.
Park& ThePark() {
    static Park park;
    return park;
}

// Where a query box's centre sits above the ground: sunk 0.2 m, 5 mm into it, or 0.75 m clear.
enum class Placement { Sunk, Touching, Clear };
// Measured from the ground point to the centre of a box of 0.25 m half height: the lower face ends
// at 0.05 - 0.25 = -0.2 m, 0.245 - 0.25 = -0.005 m or 1.0 - 0.25 = 0.75 m.
float BoxLift(Placement p) { return p == Placement::Sunk ? 0.05f : p == Placement::Touching ? 0.245f : 1.0f; }

void BM_PhysicsRaycast(benchmark::State& state) {
    Park& park = ThePark();
    size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        const glm::vec3 p = park.samples[i++ % kSamples];
        kt::RaycastHit hit;
        // From 1.5 m above the sample, 2 m of ray ends 0.5 m below it, so the ground point lies
        // well inside the ray and not at its tip.
        hits += kt::Physics::Raycast(p + glm::vec3(0, 1.5f, 0), {0, -1, 0}, hit, 2.0f,
                                     kt::LayerMask::Everything());
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hitRate"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PhysicsRaycast);

void BM_PhysicsRaycast_BulletRayTest(benchmark::State& state) {
    Park& park = ThePark();
    size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        const glm::vec3 p = park.samples[i++ % kSamples];
        const btVector3 from(p.x, p.y + 1.5f, p.z);
        const btVector3 to(p.x, p.y - 0.5f, p.z);
        btCollisionWorld::ClosestRayResultCallback result(from, to);
        park.bullet->world.rayTest(from, to, result);
        hits += result.hasHit();
        benchmark::DoNotOptimize(result.m_hitPointWorld);
    }
    state.counters["hitRate"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PhysicsRaycast_BulletRayTest);

void BM_PhysicsOverlapBox(benchmark::State& state, Placement placement) {
    Park& park = ThePark();
    kt::Collider* found[8];
    size_t i = 0;
    int touching = 0;
    for (auto _ : state) {
        const glm::vec3 p = park.samples[i++ % kSamples] + glm::vec3(0, BoxLift(placement), 0);
        touching += kt::Physics::OverlapBoxNonAlloc(p, glm::vec3(0.25f), found, glm::quat(1, 0, 0, 0),
                                                    kt::LayerMask::Everything()) > 0;
        benchmark::DoNotOptimize(found);
    }
    state.counters["touchRate"] = benchmark::Counter(touching, benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(BM_PhysicsOverlapBox, sunk, Placement::Sunk);
BENCHMARK_CAPTURE(BM_PhysicsOverlapBox, touching, Placement::Touching);
BENCHMARK_CAPTURE(BM_PhysicsOverlapBox, clear, Placement::Clear);

// Reduces a contact test to yes or no: whatever point Bullet reports sets the flag, without a look
// at its distance. The returned value does not end the search, so Bullet still works through the
// remaining contacts.
struct AnyContact : btCollisionWorld::ContactResultCallback {
    bool touching = false;
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        touching = true;
        return 0;
    }
};

void BM_PhysicsContactTest_Box(benchmark::State& state, Placement placement) {
    Park& park = ThePark();
    BulletScene& b = *park.bullet;
    b.queryObject.setCollisionShape(b.queryBox.get());
    size_t i = 0;
    int touching = 0;
    for (auto _ : state) {
        const glm::vec3 p = park.samples[i++ % kSamples] + glm::vec3(0, BoxLift(placement), 0);
        b.queryObject.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        AnyContact result;
        b.world.contactTest(&b.queryObject, result);
        touching += result.touching;
    }
    state.counters["touchRate"] = benchmark::Counter(touching, benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(BM_PhysicsContactTest_Box, sunk, Placement::Sunk);
BENCHMARK_CAPTURE(BM_PhysicsContactTest_Box, touching, Placement::Touching);
BENCHMARK_CAPTURE(BM_PhysicsContactTest_Box, clear, Placement::Clear);

void BM_PhysicsOverlapSphere(benchmark::State& state) {
    Park& park = ThePark();
    kt::Collider* found[8];
    size_t i = 0;
    int touching = 0;
    for (auto _ : state) {
        const glm::vec3 p = park.samples[i++ % kSamples] + glm::vec3(0, 0.3f, 0);
        touching += kt::Physics::OverlapSphereNonAlloc(p, 0.5f, found, kt::LayerMask::Everything()) > 0;
        benchmark::DoNotOptimize(found);
    }
    state.counters["touchRate"] = benchmark::Counter(touching, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PhysicsOverlapSphere);

void BM_PhysicsContactTest_Sphere(benchmark::State& state) {
    Park& park = ThePark();
    BulletScene& b = *park.bullet;
    b.queryObject.setCollisionShape(b.querySphere.get());
    size_t i = 0;
    int touching = 0;
    for (auto _ : state) {
        const glm::vec3 p = park.samples[i++ % kSamples] + glm::vec3(0, 0.3f, 0);
        b.queryObject.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        AnyContact result;
        b.world.contactTest(&b.queryObject, result);
        touching += result.touching;
    }
    state.counters["touchRate"] = benchmark::Counter(touching, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PhysicsContactTest_Sphere);

// What every query pays first: comparing each followed transform with its last values.
void BM_PhysicsSyncTransforms(benchmark::State& state) {
    kt::EngineOptions options;
    options.inMemorySettings = true;
    kt::Engine engine(options);
    for (int i = 0; i < state.range(0); ++i) {
        kt::GameObject* crate = kt::GameObject::Create("Crate");
        // Rows of 40 at 2 m spacing: crate 41 stands at x = 2, z = 2, so the crates do not touch.
        crate->transform().SetPosition({float(i % 40) * 2.0f, 0.5f, float(i / 40) * 2.0f});
        crate->AddComponent<kt::BoxCollider>();
    }
    // One frame first, so that the timed calls meet transforms that have not moved since and
    // measure the comparison.
    engine.Frame(0.02);
    kt::PhysicsWorld& world = engine.Service<kt::PhysicsWorld>();
    for (auto _ : state)
        world.SyncTransforms();
    state.counters["colliders"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_PhysicsSyncTransforms)->Arg(50)->Arg(1000);

// Building a park mesh: the tree and the table of shared edges (once per mesh, at load).
void BM_PhysicsMeshBuild(benchmark::State& state) {
    const Mesh mesh = HeightField();
    for (auto _ : state)
        benchmark::DoNotOptimize(kt::TriangleMesh::Create(mesh.vertices, mesh.indices));
}
BENCHMARK(BM_PhysicsMeshBuild)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
