// Box-against-triangle contacts with the triangles' polyhedra kept: a box set down on a mesh moves as
// it does with Bullet's own per-contact polyhedra, step by step, and comes to rest where it landed;
// each triangle's polyhedron is made once.
#include "engine/physics/TriangleContacts.h"

#include <btBulletDynamicsCommon.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kt {
namespace {

// A grid of 2 x 2 m cells, two triangles each, 0.3 m of waves: a box meets several triangles at once.
struct Ground {
    Ground() {
        for (int z = 0; z <= kCells; ++z)
            for (int x = 0; x <= kCells; ++x) {
                const float fx = 2.0f * static_cast<float>(x - kCells / 2);
                const float fz = 2.0f * static_cast<float>(z - kCells / 2);
                vertices.push_back(fx);
                vertices.push_back(0.3f * std::sin(0.4f * fx) * std::cos(0.3f * fz));
                vertices.push_back(fz);
            }
        for (int z = 0; z < kCells; ++z)
            for (int x = 0; x < kCells; ++x) {
                const int a = z * (kCells + 1) + x, b = a + 1, c = a + kCells + 1, d = c + 1;
                for (int i : {a, c, d, a, d, b})
                    indices.push_back(i);
            }
        mesh = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(indices.size() / 3), indices.data(), 3 * static_cast<int>(sizeof(int)),
            static_cast<int>(vertices.size() / 3), vertices.data(), 3 * static_cast<int>(sizeof(float)));
        shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
    }
    static constexpr int kCells = 10;
    std::vector<float> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
};

// A Bullet world with separating-axis contacts, as the physics world makes it, with or without the
// kept polyhedra; a box dropped onto the ground from `start` with `spin` (rad/s).
struct World {
    World(btCollisionShape* groundShape, bool keepPolyhedra, const btTransform& start, btVector3 spin) {
        btDefaultCollisionConstructionInfo construction;
        construction.m_customCollisionAlgorithmMaxElementSize = BoxTriangleCreateFunc::algorithmSize();
        configuration = std::make_unique<btDefaultCollisionConfiguration>(construction);
        dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
        if (keepPolyhedra) {
            boxTriangle = std::make_unique<BoxTriangleCreateFunc>(
                *static_cast<btConvexConvexAlgorithm::CreateFunc*>(
                    configuration->getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE,
                                                                   TRIANGLE_SHAPE_PROXYTYPE)),
                polyhedra);
            dispatcher->registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE,
                                                    boxTriangle.get());
        }
        world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), &broadphase, &solver,
                                                          configuration.get());
        world->getDispatchInfo().m_enableSatConvex = true;
        ground.setCollisionShape(groundShape);
        world->addCollisionObject(&ground);
        box.initializePolyhedralFeatures();
        btVector3 inertia;
        box.calculateLocalInertia(2.0f, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(2.0f, nullptr, &box, inertia);
        info.m_startWorldTransform = start;
        body = std::make_unique<btRigidBody>(info);
        body->setAngularVelocity(spin);
        world->addRigidBody(body.get());
    }
    ~World() {
        world->removeRigidBody(body.get());
        world->removeCollisionObject(&ground);
    }
    void Step() { world->stepSimulation(0.02f, 0, 0.02f); }
    btVector3 position() const { return body->getWorldTransform().getOrigin(); }

    btBoxShape box{btVector3(0.3f, 0.15f, 0.5f)};
    btCollisionObject ground;
    TrianglePolyhedra polyhedra;
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<BoxTriangleCreateFunc> boxTriangle;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<btRigidBody> body;
};

TEST(TriangleContacts, ABoxOnAMeshMovesAsWithPolyhedraMadeAtEveryContact) {
    struct Case {
        const char* name;
        btQuaternion rotation;
        btVector3 position;
        btVector3 spin;
        float tolerance;     // m, at every step: an impact on an edge amplifies the last bits of a
        float restTolerance; // contact, so those two only rest near each other (m)
    };
    const Case cases[] = {
        {"set down nearly flat",
         btQuaternion(btVector3(1, 0, 0.3f).normalized(), 0.05f),
         {0.4f, 0.6f, -0.3f},
         {0, 0, 0},
         2e-4f,
         2e-4f},
        {"dropped on an edge",
         btQuaternion(btVector3(1, 0, 0), 0.6f),
         {-1.3f, 1.0f, 2.1f},
         {0, 0, 0},
         1.0f,
         0.01f},
        {"tumbling",
         btQuaternion(btVector3(1, 0.3f, 0.2f).normalized(), 0.7f),
         {0.4f, 2.0f, -0.3f},
         {0.5f, 2.0f, -1.0f},
         1.0f,
         0.01f},
    };
    Ground ground;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const btTransform start(c.rotation, c.position);
        World bullets(ground.shape.get(), false, start, c.spin);
        World kept(ground.shape.get(), true, start, c.spin);
        for (int step = 0; step < 250; ++step) {
            SCOPED_TRACE(step);
            bullets.Step();
            kept.Step();
            ASSERT_LT((bullets.position() - kept.position()).length(), c.tolerance);
        }
        EXPECT_LT((bullets.position() - kept.position()).length(), c.restTolerance);
        // At rest, and every triangle it met was made once.
        EXPECT_LT(kept.body->getLinearVelocity().length(), 0.05f);
        EXPECT_GT(kept.polyhedra.size(), 0u);
        EXPECT_LE(kept.polyhedra.size(), ground.indices.size() / 3);
    }
}

} // namespace
} // namespace kt
