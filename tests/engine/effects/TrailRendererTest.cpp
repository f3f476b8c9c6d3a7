// Trails, headless: points laid and expiring, the ribbon the renderer receives, and data that must not
// break it.
#include "engine/effects/EffectsFixture.h"

#include "engine/math/Math.h"
#include "engine/render/Camera.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace kt::test {
namespace {

class TrailRendererTest : public EffectsTest {
protected:
    Camera* MakeCamera(glm::vec3 position) {
        GameObject* object = GameObject::Create("Camera");
        object->transform().SetPosition(position);
        return object->AddComponent<Camera>();
    }

    // The trail's draw item in the last frame, or nullptr.
    const DrawItem* ItemOf(TrailRenderer& trail) {
        for (const DrawItem& item : frame().items)
            if (item.mesh == &trail.mesh()) return &item;
        return nullptr;
    }

    // Lays points at x = 0, 0.5, 1, ... one per frame of 0.1 s.
    void RunAlongX(TrailRenderer& trail, int frames, float from = 0.0f) {
        for (int i = 0; i < frames; ++i) {
            trail.transform().SetPosition({from + 0.5f * static_cast<float>(i), 0, 0});
            engine.Frame(0.1);
        }
    }
};

TEST_F(TrailRendererTest, WithEmittingOffNoPointsAreLaidAndTheOldOnesFadeOutWithinTime) {
    MakeCamera({0, 10, 0});
    TrailRenderer* trail = MakeTrail([](TrailRenderer& t) {
        t.time = 1.0f;
        t.startColor = Color::White;
        t.endColor = Color{1, 1, 1, 0};
    });
    RunAlongX(*trail, 5); // x = 0 .. 2
    ASSERT_EQ(trail->positionCount(), 5);
    // A step shorter than minVertexDistance lays nothing but draws the live end to the object.
    trail->transform().SetPosition({2.05f, 0, 0});
    engine.Frame(0.1);
    EXPECT_EQ(trail->positionCount(), 5);
    EXPECT_EQ(trail->mesh().vertices.size(), 12u);

    // Emitting stops: the live end stays as a point, and nothing more is laid wherever the object goes.
    trail->emitting = false;
    float newestAlpha = 2.0f;
    for (int i = 0; i < 9; ++i) {
        trail->transform().SetPosition({3.0f + static_cast<float>(i), 0, 0});
        engine.Frame(0.1);
        EXPECT_LE(trail->positionCount(), 6);
        EXPECT_EQ(trail->points().back().position.x, 2.05f);
        if (trail->positionCount() < 2) continue;
        // Every point's colour follows its age, so the whole trail fades.
        ASSERT_NE(ItemOf(*trail), nullptr);
        for (size_t v = 0; v < trail->mesh().vertices.size(); ++v)
            EXPECT_NEAR(trail->mesh().vertices[v].color.a, 1.0f - trail->points()[v / 2].age, 1e-4f);
        EXPECT_LT(trail->mesh().vertices.back().color.a, newestAlpha);
        newestAlpha = trail->mesh().vertices.back().color.a;
    }
    // The point laid at 2.05 was laid 1 s ago: the frame that reaches it ends the trail.
    EXPECT_EQ(trail->positionCount(), 1);
    EXPECT_EQ(ItemOf(*trail), nullptr);
    engine.Frame(0.1);
    EXPECT_EQ(trail->positionCount(), 0);

    // Emitting again starts a new trail where the object is.
    trail->emitting = true;
    RunAlongX(*trail, 3, 20.0f);
    EXPECT_EQ(trail->positionCount(), 3);
    EXPECT_EQ(trail->points().front().position.x, 20.0f);
}

TEST_F(TrailRendererTest, RibbonHasTwoVerticesAPointItsWidthAcrossAndFacesTheFirstCamera) {
    struct Case {
        glm::vec3 camera;
        glm::vec3 across; // the ribbon's width lies along this axis
        bool additive;
    };
    for (const Case& c : {Case{{0, 10, 0}, {0, 0, 1}, false}, Case{{1, 0, -10}, {0, 1, 0}, true}}) {
        SCOPED_TRACE(c.additive);
        Camera* camera = MakeCamera(c.camera);
        camera->depth = -1.0f; // the first camera of the frame
        Camera* other = MakeCamera({0, 0, 50});
        TrailRenderer* trail = MakeTrail([&](TrailRenderer& t) {
            t.time = 1.0f;
            t.startWidth = 0.4f;
            t.endWidth = 0.0f;
            t.minVertexDistance = 0.3f;
            t.additive = c.additive;
        });
        RunAlongX(*trail, 5); // ages 0.4 .. 0

        const DrawItem* item = ItemOf(*trail);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->material->shader, c.additive ? "Additive" : "Transparent");
        EXPECT_TRUE(item->material->transparent());
        EXPECT_FALSE(item->castShadows);
        const Mesh& mesh = trail->mesh();
        ASSERT_EQ(mesh.vertices.size(), 10u);
        ASSERT_EQ(mesh.indices.size(), 24u);
        for (size_t i = 0; i < 5; ++i) {
            const glm::vec3 left = mesh.vertices[2 * i].position, right = mesh.vertices[2 * i + 1].position;
            const float age = trail->points()[i].age;
            EXPECT_NEAR(glm::distance(left, right), 0.4f * (1.0f - age), 1e-5f);
            EXPECT_NEAR(std::abs(glm::dot(glm::normalize(right - left), c.across)), 1.0f, 1e-5f);
            EXPECT_NEAR((left.x + right.x) * 0.5f, 0.5f * static_cast<float>(i), 1e-5f);
        }
        for (size_t i = 0; i < mesh.indices.size(); i += 3) {
            const glm::vec3 a = mesh.vertices[mesh.indices[i]].position,
                            b = mesh.vertices[mesh.indices[i + 1]].position,
                            d = mesh.vertices[mesh.indices[i + 2]].position;
            EXPECT_GT(glm::dot(glm::cross(b - a, d - a), c.camera - a), 0.0f) << "triangle " << i / 3;
        }
        Destroy(&camera->gameObject());
        Destroy(&other->gameObject());
        Destroy(&trail->gameObject());
        engine.Frame(0.1);
    }
}

TEST_F(TrailRendererTest, ClearRemovesTheTrailAndWithoutACameraNothingIsDrawn) {
    TrailRenderer* trail = MakeTrail([](TrailRenderer&) {});
    RunAlongX(*trail, 4);
    EXPECT_EQ(trail->positionCount(), 4);
    EXPECT_EQ(ItemOf(*trail), nullptr); // no camera to face

    Camera* camera = MakeCamera({0, 10, 0});
    engine.Frame(0.1);
    EXPECT_NE(ItemOf(*trail), nullptr);
    trail->Clear();
    EXPECT_EQ(trail->positionCount(), 0);
    engine.Frame(0.1); // the object has not moved: a single point again, nothing to draw
    EXPECT_EQ(trail->positionCount(), 1);
    EXPECT_EQ(ItemOf(*trail), nullptr);

    // A disabled trail is neither advanced nor drawn.
    RunAlongX(*trail, 3, 5.0f);
    trail->SetEnabled(false);
    const int laid = trail->positionCount();
    RunAlongX(*trail, 3, 10.0f);
    EXPECT_EQ(trail->positionCount(), laid);
    EXPECT_EQ(ItemOf(*trail), nullptr);
    (void)camera;
}

TEST_F(TrailRendererTest, ZerosInDataGiveNoNaN) {
    struct Case {
        const char* name;
        std::function<void(TrailRenderer&)> set;
        std::function<glm::vec3(int)> path;
    };
    auto alongX = [](int i) { return glm::vec3(0.3f * static_cast<float>(i), 0, 0); };
    const Case cases[] = {
        {"zero time", [](TrailRenderer& t) { t.time = 0.0f; }, alongX},
        {"zero widths", [](TrailRenderer& t) { t.startWidth = t.endWidth = 0.0f; }, alongX},
        {"negative widths", [](TrailRenderer& t) { t.startWidth = -1.0f; }, alongX},
        {"zero spacing, standing still", [](TrailRenderer& t) { t.minVertexDistance = 0.0f; },
         [](int) { return glm::vec3(1, 0, 0); }},
        {"seen end-on, back and forth", [](TrailRenderer& t) { t.minVertexDistance = 0.0f; },
         [](int i) { return glm::vec3(0, 0.5f * static_cast<float>(i % 3), 0); }},
        {"through the camera", [](TrailRenderer&) {},
         [](int i) { return glm::vec3(0, 9.0f + 0.5f * static_cast<float>(i), 0); }},
    };
    MakeCamera({0, 10, 0});
    auto finite = [](glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrailRenderer* trail = MakeTrail(c.set);
        for (int i = 0; i < 8; ++i) {
            trail->transform().SetPosition(c.path(i));
            engine.Frame(i == 3 ? 0.0 : 0.1);
            for (const Vertex& v : trail->mesh().vertices) {
                EXPECT_TRUE(finite(v.position) && finite(v.normal)) << "frame " << i;
                EXPECT_TRUE(std::isfinite(v.color.a) && std::isfinite(v.uv.x));
            }
        }
        if (trail->time <= 0.0f) {
            EXPECT_EQ(trail->positionCount(), 0);
        }
        Destroy(&trail->gameObject());
        engine.Frame(0.1);
    }
}

} // namespace
} // namespace kt::test
